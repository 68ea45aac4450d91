#include "main/UMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "main/FirmwareUpdate.h"
#include "main/PortOpenError.h"
#include "monitor/UDebug.h"
#include "monitor/ULink.h"
#include "platform/qt/ProgramFolder.h"
#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtProcessRunner.h"
#include "platform/qt/TextCodec.h"
#include "platform/widgets/ComTerminal.h"
#include "ui_FMain.h"
#include "versions/UUpdate.h"

namespace rq {

namespace {
constexpr const char* kDebugModeOff = "Debug-Mode off. Terminal @%d\n\r";

constexpr int ReflashIntervalMs = 1000;      // Timer1
constexpr int ReflashPollStopDelayMs = 400;  // after stopping the shown monitor's poll
constexpr int ReflashStartDelayMs = 150;     // after the "Starte Firmware-Update" line
constexpr const char* ReflashStartText = "\n\rStarte Firmware-Update.....\n\r";
constexpr const char* ReflashBanner[4] = {"--= Rotorquadra  =--", "", "[Firmware-Update...]", ""};

constexpr const char* OpenDialog2Title = "\xDC" "ber Bootloader updaten...";
// One entry that lists .hex and .hcx files ("HEX-Datei (*.hex,*.hcx)|*.hex;*.hcx"), in Qt's filter syntax.
constexpr const char* OpenDialog2Filter = "HEX-Datei (*.hex,*.hcx) (*.hex *.hcx)";
constexpr const char* BootFileMarker = "Boot";
constexpr const char* BootFileCaption = "FEHLER";
constexpr const char* BootFileText = "Ein Bootloader muss mit einem ISP-Programm \xFC" "bertragen werden!";

// Sets a flag for the lifetime of the guard, also when an exception leaves the scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

std::string FolderOf(const std::string& utf8Path)
{
    const std::filesystem::path p(std::u8string(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
    const std::u8string folder = p.parent_path().u8string();
    return std::string(reinterpret_cast<const char*>(folder.data()), folder.size());
}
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
    Lastopenedfiles1 = PopupMenu2->addMenu(QStringLiteral("Recent files..."));
    ui_->Button2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->Button2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ui_->Button2->mapToGlobal(p)); });

    writer_ = std::make_unique<FrameWriter>(*port_, *ctx_.pump, *ctx_.dialogs, boot_);
    firmware_ = std::make_unique<FirmwareImageState>();
    client_ = std::make_unique<BootloaderClient>(*port_, *ctx_.pump, ComTerminal1(), *ctx_.dialogs, *writer_, boot_,
                                                 *firmware_, *this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(ReflashIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { ctx_.guarded([this] { Timer1Timer(); }); });
    // The menu toggles the check marks; the handlers pass the new state on.
    connect(AutoUpdate1, &QAction::triggered, this, [this] { ctx_.guarded([this] { AutoUpdate1Click(); }); });
    connect(STRxspeedup1, &QAction::triggered, this, [this] { ctx_.guarded([this] { STRxspeedup1Click(); }); });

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
    // Bootloader flashing through the external ISP programmer.
    ispRunner_ = std::make_unique<QtProcessRunner>(*ctx_.pump);
    const std::string programFolder = ctx_.programFolder.empty() ? ProgramFolder() : ctx_.programFolder;
    isp_ = std::make_unique<IspFlash>(IspHost{
        .terminal = ComTerminal1(),
        .dialogs = *ctx_.dialogs,
        .pump = *ctx_.pump,
        .runner = *ispRunner_,
        .programFolder = programFolder,
        .programmerFolders = {programFolder, ExecutableFolder()},
        .searchPath = std::nullopt,
        .initialDir = setup_.OpenDialog1_InitialDir,
        .portSelectorText = [this] { return fromQString(ui_->ComComboBox1->currentText()); },
        .connectTerminal = [this] { ConnectTerminal(); },
        .disconnectTerminal = [this] { DisconnectTerminal(); },
        .setButtonCaption = [this](const std::string& c) { ui_->Button1->setText(toQString(c)); },
        .disarmAutoReflash = [this] { AutoReflashArmed = 0; },
    });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { Button1Click(); }); });
    connect(ui_->BDebug, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { BDebugClick(); }); });
    connect(ui_->BCheckUpdate, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { BCheckUpdateClick(); }); });

    // Settings are restored before the show handler runs.
    setup_.load(*ctx_.settings);
    installerCheck_ = std::make_unique<InstallerCheck>(InstallerCheckHost{
        .lookup = ctx_.makeHostLookup ? ctx_.makeHostLookup() : std::make_unique<QtHostLookup>(),
        .http = ctx_.makeHttpClient ? ctx_.makeHttpClient() : std::make_unique<QtHttpClient>(*ctx_.pump),
        .dialogs = *ctx_.dialogs,
        .settings = *ctx_.settings,
        .openLink = [](const std::string& link) { QDesktopServices::openUrl(QUrl(QString::fromStdString(link))); },
        .closeMainWindow = [this] { close(); },
        // The stored value is written with the other settings when the window closes.
        .answerRead = [this](double when) { setup_.LastUpdateCheck = when; },
    });
    applySettingsToControls();
    updateLamp();
}

TFMain::~TFMain()
{
    Timer1->stop();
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
    client_->STRxspeedup1_Checked = setup_.STRxspeedup1_Checked;
    mru_.assign(setup_.RecentFiles);
    rebuildRecentMenu();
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
    setup_.RecentFiles = mru_.names();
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
    connect(u.Button2, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { BFirmwareupdateClick(); }); });
    u.BReset->move(u.Button2->x() - u.BReset->width() - 5, u.Button1->y());
    u.BReset->setToolTip(QStringLiteral("EEPROM neu initalisieren..."));
    connect(u.BReset, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { ReinitEeprom(); }); });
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
            ComTerminal1().put(PortOpenErrorText, AlertColour);
    }
    SavedBaudRate = port_->baudCode();
}

void TFMain::ConnectTerminal() { port_->openOrThrow(); }

void TFMain::DisconnectTerminal() { port_->close(); }

bool TFMain::TerminalConnected() const { return port_->isOpen(); }

void TFMain::BDebugClick()
{
    ConnectTerminal();
    if (ctx_.FLink)
        ctx_.FLink->ClearChannelLists();
    if (ctx_.FDebug)
        ctx_.FDebug->ShowModal();
    ComTerminal1().clear();
    ComTerminal1().put(formatBuffer.format(kDebugModeOff, BaudCodeToRate(port_->baudCode())), InfoColour);
}

void TFMain::BResetClick()
{
    SendFrame('R', 0, 0, nullptr);
    ComTerminal1().clear();
}

void TFMain::Button1Click() { isp_->Button1Click(); }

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
    client_->ComPort1RxChar(count);
}

void TFMain::setMonitorControl(MonitorControl* monitor)
{
    monitor_ = monitor;
    client_->setMonitor(monitor);
}

void TFMain::setBootButtonsEnabled(bool enabled)
{
    ui_->Button1->setEnabled(enabled);
    ui_->Button2->setEnabled(enabled);
    ui_->BDebug->setEnabled(enabled);
    ui_->BReset->setEnabled(enabled);
}

void TFMain::setTerminalAttached(bool attached)
{
    if (attached)
        port_->attach(&ComTerminal1());
    else
        port_->detach(&ComTerminal1());
}

void TFMain::setSplitterAttached(bool attached)
{
    if (attached)
        port_->attach(&splitter_);
    else
        port_->detach(&splitter_);
}

// ---- firmware update ----

void TFMain::BFirmwareupdateClick()
{
    // A click (TransferActive clear) asks for the file; the re-flash and the recent files set it first.
    // A click while a re-flash tick prepares its update leaves the update to the tick.
    if (tickRunning_)
        return;
    FirmwareUpdateSequence(!client_->transferActive());
}

void TFMain::FirmwareUpdateSequence(bool withDialog)
{
    // Ticks, clicks and menu picks arrive inside the update's waits; none starts a second update.
    if (updateRunning_ || eepromRunning_)
        return;
    if (withDialog) {
        Timer1->stop();
        const auto file =
            ctx_.dialogs->openFile({OpenDialog2Title, OpenDialog2Filter, setup_.OpenDialog2_InitialDir, {}});
        if (!file)
            return;  // Timer1 stays stopped
        OpenDialog2_FileName = *file;
    }
    const std::string path = OpenDialog2_FileName;
    if (path.find(BootFileMarker) != std::string::npos) {
        ctx_.dialogs->messageBox(BootFileCaption, BootFileText, MsgIcon::Error, MsgButtons::Ok);
        // A recent-files pick set TransferActive: do not leave the monitor's poll suspended.
        if (!withDialog)
            client_->setTransferActive(false);
        return;
    }
    mru_.add(path);
    rebuildRecentMenu();
    setup_.OpenDialog2_InitialDir = FolderOf(path);
    ui_->PConfig->hide();
    ui_->PTerm->show();

    FlagGuard running(updateRunning_);
    client_->setTransferActive(true);
    FirmwareFileAge = FirmwareFileTime(path);
    RunFirmwareUpdate(*client_, path, ui_->CBVerify->isChecked(), LoadHcxKeys(*ctx_.settings), [this] {
        AfterTransferHook();
        if (AutoUpdate1->isChecked())
            Timer1->start();
        AutoReflashArmed = 1;
    });
}

void TFMain::AfterTransferHook() {}

void TFMain::Timer1Timer()
{
    if (!AutoReflashArmed)
        return;
    // A tick inside an update or an EEPROM reset starts nothing; a later tick sees the change.
    if (updateRunning_ || tickRunning_ || eepromRunning_ || client_->sessionOpen())
        return;
    // Any difference counts: a newer, an older and a missing file all start a re-flash.
    if (FirmwareFileTime(OpenDialog2_FileName) == FirmwareFileAge)
        return;
    FlagGuard ticking(tickRunning_);
    Timer1->stop();
    client_->setTransferActive(true);
    if (monitor_ && monitor_->pollRunning()) {
        monitor_->stopPoll();
        ctx_.pump->delay(ReflashPollStopDelayMs);
        monitor_->setWindowEnabled(false);
        for (int i = 0; i < 4; ++i)
            monitor_->statusLines().setLine(i, ReflashBanner[i]);
    }
    ComTerminal1().put(ReflashStartText, InfoColour);
    ctx_.pump->delay(ReflashStartDelayMs);
    FirmwareUpdateSequence(false);
}

void TFMain::MRUManager1Click(const std::string& name)
{
    if (updateRunning_ || tickRunning_ || eepromRunning_)
        return;
    OpenDialog2_FileName = name;
    client_->setTransferActive(true);
    FirmwareUpdateSequence(false);
}

void TFMain::AutoUpdate1Click()
{
    // Neither starts nor stops Timer1: the state counts at the end of the next successful update.
    ui_->CBAutoReload->setChecked(AutoUpdate1->isChecked());
}

void TFMain::STRxspeedup1Click()
{
    client_->STRxspeedup1_Checked = STRxspeedup1->isChecked();
}

void TFMain::ReinitEeprom()
{
    if (updateRunning_ || tickRunning_ || eepromRunning_)
        return;
    FlagGuard running(eepromRunning_);
    client_->FirmwareFileName = OpenDialog2_FileName;
    client_->ReinitEeprom();
}

void TFMain::rebuildRecentMenu()
{
    // The item that started an update may be the one being replaced: delete the old items later.
    for (QAction* old : Lastopenedfiles1->actions()) {
        Lastopenedfiles1->removeAction(old);
        old->deleteLater();
    }
    for (const std::string& name : mru_.names()) {
        QAction* item = Lastopenedfiles1->addAction(QString::fromStdString(name));
        connect(item, &QAction::triggered, this,
                [this, name] { ctx_.guarded([this, name] { MRUManager1Click(name); }); });
    }
    Lastopenedfiles1->setEnabled(!mru_.empty());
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

// The installer version check.

void TFMain::StartInstallerCheckIfDue()
{
    if (ctx_.identity != Identity::Plc)
        return;
    if (InstallerCheckDue(ui_->CBCheckForUpdates->isChecked(), setup_.LastUpdateCheck, LocalDateTimeNow(),
                          ui_->SECheckDaysForUpdate->value()))
        installerCheck_->start();
}

void TFMain::BCheckForUpdatesClick()
{
    if (ctx_.identity == Identity::Plc)
        installerCheck_->start();
}

}  // namespace rq
