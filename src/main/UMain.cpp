#include "main/UMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "monitor/UDebug.h"
#include "platform/qt/TextCodec.h"
#include "platform/widgets/ComTerminal.h"
#include "ui_FMain.h"
#include "versions/UUpdate.h"

namespace rq {

namespace {
constexpr const char* kPortOpenError = "\n\rFEHLER: Konnte COM-Port nicht \xF6" "ffnen !\n\r";
constexpr const char* kDebugModeOff = "Debug-Mode off. Terminal @%d\n\r";
}  // namespace

TFMain::TFMain(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), ui_(std::make_unique<Ui::FMain>()), port_(std::make_unique<ComPort>(ctx.makeSerialDevice()))
{
    ctx_.FMain = this;
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(858, 521);

    // Context menus: the terminal panel's options, Button2's recent files.
    PopupMenu1 = new QMenu(this);
    AutoUpdate1 = PopupMenu1->addAction(QStringLiteral("Auto Update"));
    AutoUpdate1->setCheckable(true);
    STRxspeedup1 = PopupMenu1->addAction(QStringLiteral("STRx 2x speed"));
    STRxspeedup1->setCheckable(true);
    ui_->PTerm->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->PTerm, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ui_->PTerm->mapToGlobal(p)); });
    PopupMenu2 = new QMenu(this);
    PopupMenu2->addMenu(QStringLiteral("Recent files..."));
    ui_->Button2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->Button2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ui_->Button2->mapToGlobal(p)); });

    writer_ = std::make_unique<FrameWriter>(*port_, *ctx_.pump, *ctx_.dialogs, boot_);

    // The terminal and the packet splitter are attached from start on.
    ComTerminal& term = ComTerminal1();
    port_->attach(&term);
    port_->attach(&splitter_);
    splitter_.onPacket = [this](std::string_view text) { ctx_.guarded([this, text] { ComDataPacket1Packet(text); }); };
    port_->onRawReceive = [this](std::size_t count) { ComPort1RxChar(count); };
    term.onSend = [this](std::string_view bytes) {
        if (port_->isOpen())
            port_->write(bytes);
    };
    port_->onOpenChanged.push_back([this](bool) { updateLamp(); });

    connect(ui_->ComLed1, &ComLed::clicked, this, [this] { ctx_.guarded([this] { ComLed1Click(); }); });
    connect(ui_->ComComboBox1, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { ctx_.guarded([this, i] { ComComboBox1Change(i); }); });
    connect(ui_->BDebug, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { BDebugClick(); }); });
    connect(ui_->BCheckUpdate, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { BCheckUpdateClick(); }); });

    // Settings are restored before the show handler runs.
    setup_.load(*ctx_.settings);
    applySettingsToControls();
    updateLamp();
}

TFMain::~TFMain()
{
    port_->onOpenChanged.clear();
    port_->onRawReceive = nullptr;
    port_->detach(&ComTerminal1());
    port_->detach(&splitter_);
}

ComTerminal& TFMain::ComTerminal1() { return *ui_->ComTerminal1; }

bool TFMain::CBCloseComportChecked() const { return ui_->CBCloseComport->isChecked(); }

void TFMain::applySettingsToControls()
{
    port_->setPortName(setup_.ComPort1_Port);
    port_->setBaudCode(setup_.ComPort1_BaudRate);
    ui_->ComComboBox1->refill(QString::fromStdString(setup_.ComPort1_Port));
    ui_->ComComboBox1->setTag(setup_.ComComboBox1_Tag);
    ui_->CBCloseComport->setChecked(setup_.CBCloseComport_Checked);
    ui_->CBVerify->setChecked(setup_.CBVerify_Checked);
    ui_->CBAutoReload->setChecked(setup_.CBAutoReload_Checked);
    AutoUpdate1->setChecked(setup_.AutoUpdate1_Checked);
    STRxspeedup1->setChecked(setup_.STRxspeedup1_Checked);
    ui_->RBzweizeilig->setChecked(setup_.RBzweizeilig_Checked);
    ui_->RBvierzeilig->setChecked(setup_.RBvierzeilig_Checked);
    ui_->CBBetriebsart->setChecked(setup_.CBBetriebsart_Checked);
    ui_->SEAdresse->setValue(setup_.SEAdresse_Value);
    ui_->SEaltAdr->setValue(setup_.SEaltAdr_Value);
    ui_->SEneuAdr->setValue(setup_.SEneuAdr_Value);
    ui_->CBCheckForUpdates->setChecked(setup_.CBCheckForUpdates_Checked);
    ui_->SECheckDaysForUpdate->setValue(setup_.SECheckDaysForUpdate_Value);
    if (setup_.Left >= 0 && setup_.Top >= 0) {
        move(setup_.Left, setup_.Top);
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

void TFMain::collectSettingsFromControls()
{
    setup_.ComPort1_Port = port_->portName();
    setup_.ComPort1_BaudRate = port_->baudCode();
    setup_.ComComboBox1_Tag = ui_->ComComboBox1->tag();
    setup_.CBCloseComport_Checked = ui_->CBCloseComport->isChecked();
    setup_.CBVerify_Checked = ui_->CBVerify->isChecked();
    setup_.CBAutoReload_Checked = ui_->CBAutoReload->isChecked();
    setup_.AutoUpdate1_Checked = AutoUpdate1->isChecked();
    setup_.STRxspeedup1_Checked = STRxspeedup1->isChecked();
    setup_.RBzweizeilig_Checked = ui_->RBzweizeilig->isChecked();
    setup_.RBvierzeilig_Checked = ui_->RBvierzeilig->isChecked();
    setup_.CBBetriebsart_Checked = ui_->CBBetriebsart->isChecked();
    setup_.SEAdresse_Value = ui_->SEAdresse->value();
    setup_.SEaltAdr_Value = ui_->SEaltAdr->value();
    setup_.SEneuAdr_Value = ui_->SEneuAdr->value();
    setup_.CBCheckForUpdates_Checked = ui_->CBCheckForUpdates->isChecked();
    setup_.SECheckDaysForUpdate_Value = ui_->SECheckDaysForUpdate->value();
    setup_.Left = x();
    setup_.Top = y();
    setup_.Minimized = isMinimized();
}

void TFMain::updateLamp() { ui_->ComLed1->setLit(port_->isOpen()); }

void TFMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The first-show set-up opens the monitor modally, so it runs from the event loop.
    if (FirstPaintPending)
        QTimer::singleShot(0, this, [this] { ctx_.guarded([this] { FormPaint(); }); });
}

void TFMain::FormPaint()
{
    if (FirstPaintPending == 0)
        return;
    if (ctx_.identity == Identity::Multicopter)
        FirstShowMulticopter();
    else
        FirstShowPlc();
    CommonStartUp();
    if (ctx_.identity == Identity::Multicopter) {
        ComTerminal1().put("---== " + setup_.BannerAddress + " ==---", InfoColour);
        BDebugClick();
    }
}

void TFMain::FirstShowMulticopter()
{
    Ui::FMain& u = *ui_;
    setWindowTitle(toQString(std::string("Rotorquadra-Tool ") + ToolVersion + setup_.CaptionNotice));
    u.Button4->hide();
    u.Button1->setText(QStringLiteral("FLASH Bootloader (ISP)..."));
    u.Button1->setToolTip(QStringLiteral("Bootloader flashen..."));
    ComTerminal1().setFontPointSize(8);
    ComTerminal1().setColumns(96);
    u.Button2->setText(QStringLiteral("Update Software (seriell)..."));
    u.Button2->setToolTip(QString::fromUtf8("\xC3\xBC" "ber Bootlader updaten..."));
    u.Button1->move(u.Button1->x() + 30, u.Button1->y());
    u.Button2->move(u.Button2->x(), u.Button1->y());
    u.Button1->resize(200, u.Button1->height());
    u.Button2->resize(200, u.Button2->height());
    u.Button2->move(u.Button1->x() - u.Button2->width() - 5, u.Button2->y());
    u.BReset->move(u.Button2->x() - u.BReset->width() - 5, u.Button1->y());
    u.BReset->setToolTip(QStringLiteral("EEPROM neu initalisieren..."));
    u.BCheckUpdate->move(u.BReset->x() - u.BCheckUpdate->width() - 2, u.Button1->y());
    u.CBAutoReload->hide();
    u.CBAutoReload->setChecked(false);
    u.SEAdresse->hide();
    u.Label6->hide();
    u.BDebug->move(u.CBAutoReload->x(), u.Button1->y());
    setFixedSize(width(), height() - 25);
    u.PTerm->resize(width(), height());
}

void TFMain::FirstShowPlc()
{
    // The PLC identity's own set-up comes with its settings panel; until then its caption.
    setWindowTitle(toQString(std::string("Voltrino Downloader ") + ToolVersion + setup_.CaptionNotice));
}

void TFMain::ApplyDisplaySelection()
{
    ui_->CBDisplay->setCurrentIndex(ui_->CBDisplay->count() > 0 ? std::min(setup_.CBDisplay_Tag, ui_->CBDisplay->count() - 1) : -1);
}

void TFMain::CommonStartUp()
{
    FirstPaintPending = 0;
    ApplyDisplaySelection();
    ui_->PageControl1->setCurrentWidget(ui_->TS_SPS);
    const int tag = ui_->ComComboBox1->tag();
    if (tag < ui_->ComComboBox1->count())
        ui_->ComComboBox1->setCurrentIndex(tag < 0 ? -1 : tag);
    if (!ui_->CBCloseComport->isChecked()) {
        if (!port_->open())
            ComTerminal1().put(kPortOpenError, AlertColour);
    }
    SavedBaudRate = port_->baudCode();
}

void TFMain::ConnectTerminal() { port_->openOrThrow(); }

void TFMain::DisconnectTerminal() { port_->close(); }

bool TFMain::TerminalConnected() const { return port_->isOpen(); }

void TFMain::BDebugClick()
{
    ConnectTerminal();
    // The channel viewer's lists are emptied with the PLC signal displays.
    if (ctx_.FDebug)
        ctx_.FDebug->ShowModal();
    ComTerminal1().clear();
    ComTerminal1().put(formatBuffer.format(kDebugModeOff, BaudCodeToRate(port_->baudCode())), InfoColour);
}

void TFMain::BCheckUpdateClick()
{
    hide();
    if (ctx_.FUpdate)
        ctx_.FUpdate->exec();
    show();
}

void TFMain::ComLed1Click()
{
    if (!port_->isAttached(&ComTerminal1()))
        return;
    if (port_->isOpen())
        DisconnectTerminal();
    else
        ConnectTerminal();
}

void TFMain::ComComboBox1Change(int index)
{
    if (index >= 0)
        port_->setPortName(ui_->ComComboBox1->itemText(index).toStdString());
    ui_->ComComboBox1->setTag(index);
}

void TFMain::ComDataPacket1Packet(std::string_view text) { reader_.ComDataPacket1Packet(text); }

void TFMain::ComPort1RxChar(std::size_t count)
{
    // Everything the bootloader sends lands in its raw receive buffer (the excess is dropped).
    std::array<std::uint8_t, 512> chunk{};
    while (count > 0) {
        const std::size_t got = port_->read(chunk.data(), std::min(chunk.size(), count));
        if (got == 0)
            break;
        boot_.AppendRx(chunk.data(), got);
        count -= got;
    }
}

void TFMain::closeEvent(QCloseEvent* e)
{
    if (!closed_) {
        closed_ = true;
        collectSettingsFromControls();
        setup_.save(*ctx_.settings);
        FormClose();
    }
    e->accept();
}

void TFMain::FormClose()
{
    // Errors while closing are ignored; the remaining steps are skipped.
    try {
        port_->close();
        ctx_.pump->processMessages();
        port_->detach(&ComTerminal1());
        port_->detach(&splitter_);
    } catch (...) {
    }
}

}  // namespace rq
