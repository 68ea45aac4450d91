#include "monitor/UDebug.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLCDNumber>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QTabBar>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <array>
#include <span>

#include "main/FrameCodec.h"
#include "main/UMain.h"
#include "monitor/ChartCsv.h"
#include "monitor/DisplayMirror.h"
#include "monitor/PlcSignals.h"
#include "monitor/ULink.h"
#include "monitor/UTime.h"
#include "params/URQ_Config.h"
#include "platform/qt/TextCodec.h"
#include "platform/widgets/ArrowKeyButton.h"
#include "platform/widgets/ChartListBox.h"
#include "platform/widgets/ChartScrollBar.h"
#include "platform/widgets/LedMatrixLine.h"
#include "platform/widgets/MotorSlider.h"
#include "platform/widgets/ScopeChart.h"
#include "ui_FDebug.h"

namespace rq {

namespace {

constexpr const char* ApplicationTitle = "Rotorquadra Tool";
constexpr const char* PlcApplicationTitle = "Voltrino Downloader"; // the PLC identity's title is ours to choose
// Has to hold the letters that RegisterReplyHandlers registers. The destructor clears handlers by
// this list, so a letter left out would keep a handler pointing at a destroyed window.
constexpr const char* MonitorReplyLetters = "GV0123ADI";

// The group RxD after the set-up: a narrow box with the receive indicator only.
constexpr int RxDWidth = 28;
constexpr int RxDHeight = 45;
// The PLC identity's value group: four rows of "0:" to "3:".
constexpr int PlcValueGroupHeight = 92;
// The gap between the value column and the display mirror.
constexpr int ValueColumnGap = 4;

// The value labels: right-aligned in a field this wide, whose right edge is this far inside Panel4.
constexpr int ValueFieldWidth = 95;
constexpr int ValueFieldInset = 5;
constexpr int NameLabelLeft = 5;
constexpr int LabelTopOffset = 2;
constexpr QRgb NameLabelColour = 0xFFC0C0C0; // silver
// "BACK" keeps this distance from the chart's lower right corner.
constexpr int FullScreenButtonMargin = 8;

// The colours hold red, green and blue in the low 24 bits; the OR adds full opacity, so 0xFF8000
// becomes 0xFFFF8000.
QColor ToColor(Rgb c)
{
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | c));
}

void SetTextColour(QLabel* label, QColor colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// The PC's present time, read as numbers (not through a time format). Qt counts Monday 1 .. Sunday 7.
PcTime CurrentPcTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return PcTime{now.date().dayOfWeek() % 7 + 1, t.hour(), t.minute(), t.second()};
}

// The monitor's image list: 0/1 the analog pictures (off, on), 2/3 the digital ones.
QIcon SwitchGlyphs(bool digital)
{
    auto picture = [digital](QColor fill) {
        QPixmap pix(12, 12);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(fill);
        if (digital)
            p.drawEllipse(1, 1, 10, 10);
        else
            p.drawRect(1, 1, 10, 10);
        return pix;
    };
    QIcon icon;
    icon.addPixmap(picture(digital ? QColor(0, 80, 0) : QColor(0, 0, 96)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(picture(digital ? QColor(0, 255, 0) : QColor(80, 160, 255)), QIcon::Normal, QIcon::On);
    return icon;
}

// Spin edits whose value changes only by their arrows (the "typing disabled" ones).
void DisableTyping(QSpinBox* box)
{
    // Only the inner line edit becomes read-only. Making the spin box itself read-only would stop
    // its arrows as well.
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setReadOnly(true);
}

} // namespace

TFDebug::TFDebug(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui_(std::make_unique<Ui::FDebug>()),
      poll_(ctx.identity == Identity::Plc ? DeviceModePlc : DeviceModeMulticopter),
      scope_(ctx.identity == Identity::Plc ? ScopeData::PlcMode : ScopeData::MulticopterMode)
{
    ctx_.FDebug = this;
    ui_->setupUi(this);
    BitBtn4 = ui_->BitBtn4;
    BitBtn5 = ui_->BitBtn5;
    designValues_ = ui_->GroupBox3->geometry();
    designRxIndicator_ = ui_->LRxDaten->geometry();
    clock = CurrentPcTime;

    Timer1 = new QTimer(this);
    Timer1->setInterval(PollTickIntervalMs);

    applyLines(SituationLines(DisplaySituation::Created, poll_.DeviceMode));
    for (QSpinBox* box : {ui_->SEAnzahlSPS, ui_->REDebugIntervall, ui_->RERemoteDisplayIntervall})
        DisableTyping(box);
    ConstructionSetUp();

    Ui::FDebug& u = *ui_;
    auto guard = [this](auto handler) { return [this, handler](auto&&...) { ctx_.guarded(handler); }; };
    connect(Timer1, &QTimer::timeout, this, guard([this] { RxSwitch17Click(); }));
    connect(u.BSync, &QPushButton::clicked, this, guard([this] { BSyncClick(); }));
    connect(u.BitBtn4, &QPushButton::clicked, this, guard([this] { BitBtn4Click(); }));
    connect(u.BitBtn5, &QPushButton::clicked, this, guard([this] { BitBtn5Click(); }));
    connect(u.RQ_WriteParam, &QPushButton::clicked, this, guard([this] { RQ_WriteParamClick(); }));
    connect(u.CBDebugOut, &QCheckBox::clicked, this, guard([this] { CBDebugOutClick(); }));
    connect(u.SEAdresse, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { ctx_.guarded([this, v] { SEAdresseChange(v); }); });
    connect(u.Slider_ALLE, &QAbstractSlider::valueChanged, this,
            [this](int v) { ctx_.guarded([this, v] { Slider_ALLEChange(v); }); });
    const std::array<QToolButton*, 16> switches{
        u.RxSwitch17, u.RxSwitch18, u.RxSwitch19, u.RxSwitch20, u.RxSwitch21, u.RxSwitch22, u.RxSwitch23, u.RxSwitch24,
        u.RxSwitch25, u.RxSwitch26, u.RxSwitch27, u.RxSwitch28, u.RxSwitch29, u.RxSwitch30, u.RxSwitch31, u.RxSwitch32};
    for (QToolButton* s : switches)
        connect(s, &QToolButton::toggled, this, guard([this] { RxSwitch17Click(); }));
    for (ArrowKeyButton* key : {u.BTaste1, u.BTaste2, u.BTaste3, u.BTaste4})
        key->installEventFilter(this);

    ChartSetUp();
    connect(u.BStart, &QPushButton::clicked, this, guard([this] { BStartClick(); }));
    connect(u.BStop, &QPushButton::clicked, this, guard([this] { BStopClick(); }));
    for (QSpinBox* box : {u.SEAnzahlPunkte, u.An4, u.An5, u.An6, u.An7})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, guard([this] { SEAnzahlPunkteChange(); }));
    connect(u.RBAnalog, &QRadioButton::toggled, this, [this] { readScopeControls(); });
    connect(u.RBDigital, &QRadioButton::toggled, this, [this] { readScopeControls(); });
    connect(u.Chart1, &ScopeChart::cursorReadout, this,
            [this](const QString& readout) { ctx_.guarded([this, readout] { Chart1MouseMove(readout); }); });
    connect(u.Chart1, &ScopeChart::doubleClicked, this, guard([this] { Chart1DblClick(); }));
    connect(u.BFullScreen, &QPushButton::clicked, this, guard([this] { BFullScreenClick(); }));
    connect(u.ChartListBox1, &ChartListBox::otherItemsChange, this, guard([this] { ChartListBox1Exit(); }));
    connect(u.ChartListBox1, &ChartListBox::exited, this, guard([this] { ChartListBox1Exit(); }));
    connect(u.BExportCSV, &QPushButton::clicked, this, guard([this] { BExportCSVClick(); }));
    connect(u.BLoadCSV, &QPushButton::clicked, this, guard([this] { BLoadCSVClick(); }));
    ConnectPlcControls();

    RegisterReplyHandlers();
}

void TFDebug::ChartSetUp()
{
    // The chart and its scroll bar show the recording from the start; the series come with the first paint.
    Ui::FDebug& u = *ui_;
    // Brings the recording's width and radio states in line with the controls before the chart
    // draws from it.
    readScopeControls();
    u.Chart1->setModel(&scope_.chart());
    u.ChartScrollBar1->setModel(&scope_.chart());
    u.ChartListBox1->setDialogs(ctx_.dialogs);
    u.Chart1->installEventFilter(this);
    // Clicks on these controls switch the value page. FirstPaintSetup appends the labels it
    // creates, because they cover the panel and receive the clicks themselves.
    valuePageControls_ = {u.GroupBox3, u.LWert1, u.LWert2, u.LWert3, u.LWert4, u.Label6, u.Label7, u.Label8, u.Label9};
    for (QObject* w : valuePageControls_)
        w->installEventFilter(this);
    // Clicks between the labels belong to the black panel, not to the group around it.
    u.Panel4->installEventFilter(this);
}

// The reader belongs to the main window and its handlers capture this window, so they are removed
// before the window is gone.
TFDebug::~TFDebug()
{
    if (ctx_.FMain) {
        FrameReader& reader = ctx_.FMain->Reader();
        for (const char* l = MonitorReplyLetters; *l; ++l)
            reader.SetHandler(*l, nullptr);
        reader.OnLinkAlive = nullptr;
    }
    // The pointer is cleared only if it still names this window, so another monitor that has taken
    // its place stays registered.
    if (ctx_.FDebug == this)
        ctx_.FDebug = nullptr;
}

void TFDebug::ConstructionSetUp()
{
    // The identity set-up. The PLC identity runs it too until its own controls are built; the
    // controls it hides stay in the layout for that.
    Ui::FDebug& u = *ui_;
    u.RBAnalog->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{u.RBAnalog, u.RBDigital, u.GroupBox1, u.GB_DBDigitalOut,
                                                      u.TabInput, u.SEAdresse, u.Label14})
        w->hide();

    u.PageControl1->setCurrentWidget(u.TabSheet1);
    for (QWidget* page : {u.TabSheet2, u.TabSheet3, u.TabSheet5})
        u.PageControl1->setTabVisible(u.PageControl1->indexOf(page), false);

    for (QWidget* w : std::initializer_list<QWidget*>{u.BitBtn1, u.SEAnzahlSPS, u.Label18, u.Label17})
        w->hide();
    u.Label15->setText(QStringLiteral("Analogdaten:"));

    for (QWidget* w : std::initializer_list<QWidget*>{u.BTempWert1, u.BTempWert2, u.BTempWert3, u.BTempWert4,
                                                      u.BTimeWert1, u.BTimeWert2, u.BTimeWert3, u.BTimeWert4})
        w->hide();

    // The value area over the full height of the panel, the receive indicator right of it.
    u.GroupBox3->setGeometry(u.GroupBox3->x(), u.GroupBox1->y(), u.GroupBox3->width(),
                             u.GB_DBAnalogOut->y() + u.GB_DBAnalogOut->height());
    u.RxD->setGeometry(u.GroupBox3->x() + u.GroupBox3->width(), u.RxD->y(), RxDWidth, RxDHeight);
    u.RxD->setTitle(QString());
    u.LRxDaten->setGeometry(2, 15, u.RxD->width() - 4, u.LRxDaten->height());
    // The layout's four value rows lie under the black panel, which shows the channels here.
    for (QWidget* w : {u.Label6, u.Label7, u.Label8, u.Label9, u.LWert1, u.LWert2, u.LWert3, u.LWert4})
        w->hide();
    u.Panel4->setGeometry(5, 20, u.GroupBox3->width() - 10, u.Panel4->height() + 3);
    reserveValueColumn();

    u.SEAdresse->setValue(0);
    u.SEAnzahlSPS->setValue(1);
    u.GroupBox4->show();
    u.GroupBox6->show();
    ctx_.applicationTitle = poll_.DeviceMode == DeviceModePlc ? PlcApplicationTitle : ApplicationTitle;
    if (poll_.DeviceMode == DeviceModePlc)
        PlcSetUp();
}

void TFDebug::RegisterReplyHandlers()
{
    if (!ctx_.FMain)
        return;
    FrameReader& reader = ctx_.FMain->Reader();
    using Payload = std::span<const std::uint8_t>;
    reader.SetHandler('G', [this](std::uint8_t, Payload) { ReceiveDebugAck(); });
    for (const char l : {'0', '1', '2', '3'})
        reader.SetHandler(l, [this](std::uint8_t line, Payload p) { ReceiveDisplayLine(line, p); });
    reader.SetHandler('D', [this](std::uint8_t, Payload p) {
        // The reader clears NoDataTicks after this (OnLinkAlive).
        if (scope_.ScopeRunning)
            ScopeTick(p); // the digital traces plot the bytes of ScopePage
        ReceiveDebugData(p);
    });
    reader.SetHandler('A', [this](std::uint8_t index, Payload p) { ReceiveChannelName(index, p); });
    reader.SetHandler('V', [this](std::uint8_t, Payload p) { ReceiveVersion(p); });
    reader.SetHandler('I', [this](std::uint8_t, Payload p) { ShowProgramStatus(p); });
    reader.OnLinkAlive = [this] { poll_.KeepLinkAlive(); };
}

// ---- controls in and out ----

void TFDebug::readControls()
{
    // The poll state never looks at widgets; it works on this copy. Handlers whose poll step
    // depends on the controls therefore call this first, or the step would use the values of an
    // earlier call.
    const Ui::FDebug& u = *ui_;
    PollControls& c = poll_.controls;
    c.SEAdresse = u.SEAdresse->value();
    c.SEAnzahlSPS = u.SEAnzahlSPS->value();
    c.REDebugIntervall = u.REDebugIntervall->value();
    c.RERemoteDisplayIntervall = u.RERemoteDisplayIntervall->value();
    const std::array<const QToolButton*, 16> switches{
        u.RxSwitch17, u.RxSwitch18, u.RxSwitch19, u.RxSwitch20, u.RxSwitch21, u.RxSwitch22, u.RxSwitch23, u.RxSwitch24,
        u.RxSwitch25, u.RxSwitch26, u.RxSwitch27, u.RxSwitch28, u.RxSwitch29, u.RxSwitch30, u.RxSwitch31, u.RxSwitch32};
    // Bit 0 stands for RxSwitch17 and bit 15 for RxSwitch32, by the order of the array: with
    // switches 17 and 19 down the value is 5.
    c.RxSwitches = 0;
    for (std::size_t j = 0; j < switches.size(); ++j)
        if (switches[j]->isChecked())
            c.RxSwitches = static_cast<std::uint16_t>(c.RxSwitches | (1u << j));
    c.An = {u.An0->value(), u.An1->value(), u.An2->value(), u.An3->value(),
            u.An4->value(), u.An5->value(), u.An6->value(), u.An7->value()};
    c.ChkMotorTest = u.ChkMotorTest->isChecked();
    c.MotorSliders = {u.Slider_Vorne->value(), u.Slider_Hinten->value(), u.Slider_Links->value(),
                      u.Slider_Rechts->value()};
    // The parameter window may not exist yet; that counts as not visible.
    c.ParamWindowVisible = ctx_.FRQ_Config && ctx_.FRQ_Config->isVisible();
}

void TFDebug::send(const MonitorRequest& r)
{
    // Without a main window the request is dropped silently.
    if (!ctx_.FMain)
        return;
    // The data of an empty vector may be a null pointer, so SendFrame gets the address of three
    // zero bytes instead; the length still comes from the request.
    static constexpr std::array<std::uint8_t, 3> NoPayload{};
    const std::uint8_t* data = r.data.empty() ? NoPayload.data() : r.data.data();
    ctx_.FMain->SendFrame(r.command, r.address, static_cast<unsigned>(r.length), data);
}

void TFDebug::send(const std::vector<MonitorRequest>& requests)
{
    for (const MonitorRequest& r : requests)
        send(r);
}

void TFDebug::finishTick(const TickResult& result)
{
    // The poll state has already changed; the controls follow it before the frames go out, because
    // replies handled while a frame is written may change the link again.
    if (result.link)
        applyLink(*result.link);
    send(result.frames);
}

void TFDebug::applyLink(const LinkView& view)
{
    Ui::FDebug& u = *ui_;
    // Setting the check mark in code does not run CBDebugOutClick, because that handler is
    // connected to clicked, which only user action emits.
    u.CBDebugOut->setChecked(view.connected);
    u.PDisplay->setEnabled(view.connected);
    if (view.resetControls) {
        u.GB_DBAnalogOut->hide();
        u.GB_DBDigitalOut->hide();
        u.LUhrzeit->setText(toQString(ClockUnknownText));
    }
    // Lines and caption are optional; when one is absent, the display or title keeps what it
    // shows.
    if (view.lines)
        applyLines(*view.lines);
    if (view.caption)
        setWindowTitle(toQString(*view.caption));
}

void TFDebug::applyLines(const DisplayLines& lines)
{
    for (std::size_t i = 0; i < DisplayLineCount; ++i)
        displayLine(static_cast<int>(i)).setText(lines[i]);
}

LedMatrixLine& TFDebug::displayLine(int index) const
{
    // The index is held within 0 to 3, so a reference to an existing line always comes back.
    LedMatrixLine* lines[] = {ui_->LCD_Zeile1, ui_->LCD_Zeile2, ui_->LCD_Zeile3, ui_->LCD_Zeile4};
    return *lines[std::clamp(index, 0, 3)];
}

void TFDebug::setLine(int index, std::string_view text)
{
    if (index >= 0 && static_cast<std::size_t>(index) < DisplayLineCount)
        displayLine(index).setText(std::string(text));
}

void TFDebug::applyProgramStatus(const ProgramStatusView& view)
{
    Ui::FDebug& u = *ui_;
    u.LStepStatus->setText(toQString(view.text));
    // Any other value of pressed leaves both buttons as they are.
    if (view.pressed == StepButton::Run)
        u.BStepRun->setChecked(true);
    else if (view.pressed == StepButton::Stop)
        u.BStepStop->setChecked(true);
    // setText only schedules a paint; repaint draws the new text before this call returns.
    if (view.repaintNow)
        u.LStepStatus->repaint();
}

// ---- showing and closing ----

void TFDebug::ShowModal()
{
    // Blocks in the dialog's own event loop until done ends it.
    exec();
}

void TFDebug::showEvent(QShowEvent* e)
{
    // Qt sends this before the window appears, so the restored position applies at once.
    if (!e->spontaneous()) {
        // Spontaneous show events, such as restoring a minimised window, skip this block;
        // otherwise the stored settings would overwrite changes made since. The settings come
        // before FormShow because the first paint uses the stored series mask.
        ctx_.guarded([this] {
            restoreSettings();
            FormShow();
        });
        if (firstPaintFailed_) {
            // The port could not be opened by the first paint: the monitor does not stay open.
            firstPaintFailed_ = false;
            // The close waits for the event loop, since the window is still in the middle of its
            // show event here. It takes the same two steps as BitBtn4Click.
            QTimer::singleShot(0, this, [this] {
                poll_.BitBtn4Click();
                close();
            });
        }
    }
    QDialog::showEvent(e);
}

void TFDebug::FormShow()
{
    // The first paint comes before the timer because it connects the terminal; if it throws, the
    // timer is not started.
    FormPaint();
    Timer1->start();
    applyLines(poll_.FormShow().lines);
}

void TFDebug::FormPaint()
{
    if (scope_.MonitorFirstPaintPending)
        FirstPaintSetup();
    scope_.ApplyPaintColours();
    if (!ctx_.FMain)
        return;
    // Puts the main window's caption back in place of a chart read-out or another temporary title.
    const QString caption = ctx_.FMain->windowTitle();
    ui_->LVersion->setText(caption);
    setWindowTitle(caption);
}

void TFDebug::FirstPaintSetup()
{
    Ui::FDebug& u = *ui_;
    readScopeControls();
    scope_.ActiveSeries = settings_.ActiveSeries;
    if (!scope_.FirstPaintSetup())
        return;

    // The labels of the channels: Courier New bold values right-aligned, silver names at the left.
    // A row is as high as a line of the "0:" label's font, so that the 16 rows fit into Panel4.
    const QFont valueFont = u.Label6->font();
    const int rowHeight = QFontMetrics(valueFont).height();
    const int valueLeft = u.Panel4->width() - ValueFieldInset - ValueFieldWidth;
    // The PLC identity shows its channels in the layout's labels "0:" to "3:" instead.
    const bool plc = poll_.DeviceMode == DeviceModePlc;
    if (plc) {
        QLabel* layoutValues[] = {u.LWert1, u.LWert2, u.LWert3, u.LWert4};
        for (std::size_t k = 0; k < std::size(layoutValues) && k < scope_.ChannelCount; ++k) {
            ValueLabels[k] = layoutValues[k];
            SetTextColour(layoutValues[k], ToColor(scope_.LabelColour(static_cast<unsigned>(k))));
        }
    }
    const std::size_t channels = plc ? 0 : std::min<std::size_t>(scope_.ChannelCount, LabelledChannels);
    for (std::size_t k = 0; k < channels; ++k) {
        const int top = u.Label6->y() + static_cast<int>(k) * rowHeight + LabelTopOffset;
        auto* value = new QLabel(QStringLiteral("??"), u.Panel4);
        value->setFont(valueFont);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setGeometry(valueLeft, top, ValueFieldWidth, rowHeight);
        SetTextColour(value, ToColor(scope_.LabelColour(static_cast<unsigned>(k))));
        value->setVisible(k < ValueLabelCount);
        ValueLabels[k] = value;

        auto* name = new QLabel(toQString(scope_.channelSeries(static_cast<unsigned>(k)).title()), u.Panel4);
        // The rows follow the value font; a name in the window's font may need a pixel more.
        name->setGeometry(NameLabelLeft, top, valueLeft - NameLabelLeft,
                          std::max(rowHeight, name->fontMetrics().height()));
        SetTextColour(name, QColor::fromRgb(NameLabelColour));
        name->setVisible(k < ValueLabelCount);
        NameLabels[k] = name;
        for (QLabel* l : {value, name}) {
            l->installEventFilter(this);
            valuePageControls_.push_back(l);
        }
    }

    // The PLC identity's input pages.
    {
        const QSignalBlocker quiet(u.TabInput);
        while (u.TabInput->count() > 0)
            u.TabInput->removeTab(0);
        for (std::size_t page = 0; page < OfferedPageCount; ++page)
            u.TabInput->addTab(toQString(InputPages()[page].name));
        u.TabInput->setCurrentIndex(0);
    }
    showInputPage(0);

    u.ChartListBox1->setChart(&scope_.chart());
    if (ctx_.FMain) {
        try {
            ctx_.FMain->ConnectTerminal();
        } catch (...) {
            // The chart stays without samples for this run; the monitor goes back to the terminal.
            firstPaintFailed_ = true;
            throw;
        }
    }
    scope_.ChartReady = true;
}

void TFDebug::changeEvent(QEvent* e)
{
    // Qt repaints far more often than the window is uncovered, which would wipe the caption's
    // read-outs at once; the paint handler runs on showing and on activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ctx_.guarded([this] { FormPaint(); });
    QDialog::changeEvent(e);
}

void TFDebug::done(int result)
{
    // Every way of closing (the buttons, the window's close box) ends here; a second close while
    // this one waits is dropped.
    if (closing_)
        return;
    closing_ = true;
    ctx_.guarded([this] {
        // The order matters: FormCloseQuery puts the series mask into settings_, storeSettings
        // writes it out, and only then does FormClose end the link.
        FormCloseQuery();
        storeSettings();
        FormClose();
    });
    closing_ = false;
    QDialog::done(result);
}

void TFDebug::FormCloseQuery()
{
    // The visibility of loaded titles is not remembered; before the first paint there are no series.
    if (scope_.TitlesFromDevice && !scope_.MonitorFirstPaintPending)
        settings_.ActiveSeries = scope_.ActiveSeriesMask();
    // Refreshed here because the closing frames depend on the present control values.
    readControls();
    send(poll_.FormCloseQuery());
}

void TFDebug::FormClose()
{
    if (ctx_.FLink && ctx_.FLink->isVisible())
        ctx_.FLink->close();
    // No poll step may start during the wait below, or it would send requests after the closing
    // frames.
    Timer1->stop();
    readControls();
    const CloseResult closing = poll_.FormClose();
    applyLink(closing.link);
    send(closing.frames);
    // Leaves time between the last frames and the disconnection further down.
    ctx_.pump->delay(CloseSettleDelayMs);
    // Asked only after the wait; the answer decides whether the main window closes too.
    const bool closeMain = poll_.FinishClose();
    if (!ctx_.FMain)
        return;
    // Disconnecting is the main window's option and must follow the closing frames, which still
    // need the port.
    if (ctx_.FMain->CBCloseComportChecked())
        ctx_.FMain->DisconnectTerminal();
    if (closeMain)
        ctx_.FMain->close();
}

void TFDebug::keyPressEvent(QKeyEvent* e)
{
    // The monitor has no cancel button: Escape does not close it (closing it ends the program).
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- the poll and the link ----

void TFDebug::RxSwitch17Click()
{
    // One poll step, run by Timer1 and by the switches alike.
    readControls();
    finishTick(poll_.RxSwitch17Click());
}

void TFDebug::BSyncClick()
{
    readControls();
    send(poll_.BSyncClick());
}

void TFDebug::ReceiveDebugAck()
{
    applyLink(poll_.ReceiveDebugAck());
}

void TFDebug::ShowNoConnection()
{
    applyLink(poll_.ShowNoConnection());
}

void TFDebug::CBDebugOutClick()
{
    ui_->PDisplay->setEnabled(true);
}

void TFDebug::SEAdresseChange(int value)
{
    // The timer rests while the address changes, so no tick falls between the old and the new
    // address; the restart begins a full interval.
    Timer1->stop();
    readControls();
    const AddressChangeResult change = poll_.SEAdresseChange(value);
    applyLink(change.link);
    send(change.frames);
    Timer1->start();
}

void TFDebug::BitBtn4Click()
{
    // The poll state has to know the choice before close, which leads through done to FormClose
    // and its question whether the main window closes.
    poll_.BitBtn4Click();
    close();
}

void TFDebug::BitBtn5Click()
{
    close();
}

void TFDebug::RQ_WriteParamClick()
{
    // The parameter window starts Timer1 again when it is shown.
    Timer1->stop();
    // The pause lies between the last poll step and the parameter window, whose exec then blocks
    // until it is closed.
    ctx_.pump->delay(SettingsOpenDelayMs);
    if (ctx_.FRQ_Config)
        ctx_.FRQ_Config->exec();
}

// ---- keys and motor test ----

bool TFDebug::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui_->Chart1 && e->type() == QEvent::Resize)
        placeFullScreenButton();
    if (valuePageClick(watched, e))
        return true;
    const QEvent::Type t = e->type();
    const bool mouseButton =
        t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    if (mouseButton && std::find(InputSwitches.begin(), InputSwitches.end(), watched) != InputSwitches.end())
        return true; // the indicators follow the device, not the mouse
    if (t == QEvent::MouseButtonRelease)
        for (int n = 1; n <= DebugInputCount; ++n)
            if (watched == debugInput(n) || watched->parent() == debugInput(n))
                ctx_.guarded([this, n] { DB_WertChange(n); }); // OnClick of the input
    // The display keys act on mouse down and mouse up, like the device's keys; a double click's
    // second press counts as a press.
    const QEvent::Type type = e->type();
    auto* key = qobject_cast<ArrowKeyButton*>(watched);
    if (key && key->isEnabled()) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            ctx_.guarded([this, key] { BTaste1MouseDown(key); });
        else if (type == QEvent::MouseButtonRelease)
            ctx_.guarded([this, key] { BTaste1MouseUp(key); });
    }
    return QDialog::eventFilter(watched, e);
}

void TFDebug::BTaste1MouseDown(QObject* sender)
{
    readControls();
    // The Tag property of the button tells the poll state which key was pressed; a button without
    // it would count as 0.
    finishTick(poll_.BTaste1MouseDown(sender->property("Tag").toInt()));
}

void TFDebug::BTaste1MouseUp(QObject* sender)
{
    readControls();
    finishTick(poll_.BTaste1MouseUp(sender->property("Tag").toInt()));
}

void TFDebug::Slider_ALLEChange(int position)
{
    const auto motors = poll_.Slider_ALLEChange(position);
    Ui::FDebug& u = *ui_;
    // The order has to match MotorSliders in readControls, since both index the motors the same
    // way.
    MotorSlider* sliders[] = {u.Slider_Vorne, u.Slider_Hinten, u.Slider_Links, u.Slider_Rechts};
    for (std::size_t m = 0; m < MotorCount; ++m)
        sliders[m]->setValue(motors[m]);
}

// ---- replies ----

void TFDebug::ReceiveDisplayLine(std::uint8_t line, std::span<const std::uint8_t> payload)
{
    if (const auto update = rq::ReceiveDisplayLine(line, payload))
        setLine(static_cast<int>(update->line), update->text);
}

void TFDebug::ReceiveDebugData(std::span<const std::uint8_t> payload)
{
    ReceiveDebugRecord(payload);
}

void TFDebug::ReceiveDebugRecord(std::span<const std::uint8_t> payload)
{
    if (poll_.DeviceMode == DeviceModePlc) {
        // The switches show the bytes of the page that TabInput shows.
        const auto on = SwitchStates(payload, static_cast<std::size_t>(std::max(0, ui_->TabInput->currentIndex())));
        for (std::size_t i = 0; i < InputSwitches.size(); ++i)
            InputSwitches[i]->setChecked(on[i]);
    }
    const DebugDataResult result = replies_.ReceiveDebugData(payload, ValuePage);
    if (result.status)
        applyProgramStatus(*result.status);
    for (const ValueLabelText& label : result.labels)
        if (label.label < ValueLabels.size() && ValueLabels[label.label])
            ValueLabels[label.label]->setText(toQString(label.text));
    for (std::size_t k = 0; k < result.values.size(); ++k)
        AddScopeSample(static_cast<unsigned>(k), result.values[k]);
    ui_->LRxDaten->setText(QString(QChar::fromLatin1(result.activity)));
}

void TFDebug::ReceiveChannelName(std::uint8_t index, std::span<const std::uint8_t> payload)
{
    // Channel k is chart series AnalogSeriesOffset + k: in the PLC identity the digital traces come first.
    ChartModel& chart = scope_.chart();
    const std::size_t offset = scope_.AnalogSeriesOffset;
    const std::size_t channelSeries = chart.seriesCount() > offset ? chart.seriesCount() - offset : 0;
    const ChannelNameResult result = replies_.ReceiveChannelName(index, payload, channelSeries);
    setWindowTitle(toQString(result.caption));
    if (!result.title)
        return;
    scope_.channelSeries(index).setTitle(*result.title);
    ChartListBox1Exit();
    if (result.namesComplete) {
        ui_->ChartListBox1->setChart(nullptr);
        ui_->ChartListBox1->setChart(&chart);
    }
}

void TFDebug::ReceiveVersion(std::span<const std::uint8_t> payload)
{
    readControls(); // the 'g' of a compatible version goes to the present address
    const auto result = replies_.ReceiveVersion(payload);
    if (!result)
        return;
    if (result->frame)
        send(*result->frame);
    if (result->stopPoll)
        Timer1->stop();
    ui_->RQ_WriteParam->setEnabled(result->settingsEnabled);
    if (result->warning)
        ctx_.dialogs->messageBox(result->warning->caption, result->warning->text, result->warning->icon,
                                 result->warning->buttons);
}

void TFDebug::ShowProgramStatus(std::span<const std::uint8_t> payload)
{
    if (const auto view = MonitorReplies::ShowProgramStatus(payload))
        applyProgramStatus(*view);
}

// ---- the chart ----

void TFDebug::readScopeControls()
{
    // Copies the values only. The x window does not move here; that is left to
    // SEAnzahlPunkteChange or the next START.
    const Ui::FDebug& u = *ui_;
    scope_.SEAnzahlPunkte = u.SEAnzahlPunkte->value();
    scope_.AnalogChecked = u.RBAnalog->isChecked();
    scope_.DigitalChecked = u.RBDigital->isChecked();
}

void TFDebug::applyScopeControls()
{
    Ui::FDebug& u = *ui_;
    u.BStart->setText(toQString(scope_.BStartCaption));
    u.RBDigital->setEnabled(scope_.RadioButtonsEnabled);
    u.RBAnalog->setEnabled(scope_.RadioButtonsEnabled);
    // The scroll bar reads its state from the chart model, which the run states have changed.
    u.ChartScrollBar1->sync();
}

void TFDebug::showScopeMessages(const std::vector<ScopeMessage>& boxes)
{
    for (const ScopeMessage& box : boxes)
        ctx_.dialogs->messageBox(box.caption, box.text, box.icon, MsgButtons::Ok);
}

void TFDebug::BStartClick()
{
    readScopeControls();
    // The poll owns the name requests; a START after loaded titles restarts them.
    scope_.NamesWanted = poll_.NamesWanted;
    scope_.NameIndex = poll_.NameIndex;
    // Kept for the comparison after the click, to tell a restart of the name requests from an
    // unchanged state.
    const bool namesWanted = scope_.NamesWanted;
    const std::uint8_t nameIndex = scope_.NameIndex;
    // Called on the PAUSE path only: the new caption appears first, then the waiting events are
    // handled.
    const std::vector<ScopeMessage> boxes = scope_.BStartClick([this] {
        applyScopeControls();
        ctx_.pump->processMessages();
    });
    // Written back only when the click changed them. Events handled during the click can move the
    // poll's own name index on, and copying unconditionally would set it back.
    if (scope_.NamesWanted != namesWanted || scope_.NameIndex != nameIndex) {
        poll_.NamesWanted = scope_.NamesWanted;
        poll_.NameIndex = scope_.NameIndex;
    }
    // The controls are updated before the boxes, so the button already shows the new state while a
    // message is open.
    applyScopeControls();
    showScopeMessages(boxes);
}

void TFDebug::BStopClick()
{
    scope_.BStopClick();
    applyScopeControls();
}

void TFDebug::SEAnzahlPunkteChange()
{
    scope_.SEAnzahlPunkteChange(ui_->SEAnzahlPunkte->value());
}

void TFDebug::ScopeTick(std::span<const std::uint8_t> payload)
{
    showScopeMessages(scope_.ScopeTick(payload, ScopePage));
}

void TFDebug::AddScopeSample(unsigned k, std::int16_t value)
{
    if (const auto box = scope_.AddScopeSample(k, static_cast<std::uint16_t>(value), temperatureShown(k)))
        showScopeMessages({*box});
}

void TFDebug::Chart1MouseMove(const QString& readout)
{
    // The read-out takes the place of the window title until FormPaint or a reply sets another
    // one.
    setWindowTitle(readout);
}

void TFDebug::Chart1DblClick()
{
    Ui::FDebug& u = *ui_;
    // A visible Panel1 means the chart is about to fill the window, so a second double click
    // undoes the first.
    const bool full = !u.Panel1->isHidden();
    u.Panel1->setVisible(!full);
    u.BFullScreen->setVisible(full);
    if (full) {
        // Placed by the present chart size; the resize that follows the hiding of Panel1 corrects
        // the position through eventFilter.
        placeFullScreenButton();
        u.BFullScreen->raise();
    }
}

void TFDebug::BFullScreenClick()
{
    ui_->Panel1->show();
    ui_->BFullScreen->hide();
}

void TFDebug::placeFullScreenButton()
{
    QWidget* chart = ui_->Chart1;
    QPushButton* back = ui_->BFullScreen;
    // For a chart of 600 by 400 and a button of 60 by 24, the button goes to 532, 368.
    back->move(chart->width() - back->width() - FullScreenButtonMargin,
               chart->height() - back->height() - FullScreenButtonMargin);
}

void TFDebug::ChartListBox1Exit()
{
    // Page 0: name label i shows series i; page 1: series i + 16, as far as those series exist.
    const ChartModel& chart = scope_.chart();
    const std::size_t offset = ValuePage == 1 ? ValueLabelCount : 0;
    for (std::size_t i = 0; i < NameLabels.size(); ++i) {
        // A label whose series does not exist keeps its old text.
        if (!NameLabels[i] || i + offset >= chart.seriesCount())
            continue;
        NameLabels[i]->setText(toQString(chart.series(i + offset).title()));
    }
}

void TFDebug::GroupBox3Click()
{
    if (scope_.ChannelCount <= ValueLabelCount)
        return; // all channels fit on the first page
    ValuePage = ValuePage == 0 ? 1 : 0;
    ChartListBox1Exit();
}

bool TFDebug::valuePageClick(QObject* watched, QEvent* e)
{
    const bool toggles =
        std::find(valuePageControls_.begin(), valuePageControls_.end(), watched) != valuePageControls_.end();
    if (!toggles && watched != ui_->Panel4)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        pressedControl_ = static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton ? watched : nullptr;
        return true;
    case QEvent::MouseButtonDblClick:
        pressedControl_ = nullptr; // the second press of a double click is no click
        return true;
    case QEvent::MouseButtonRelease: {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(e);
        const bool click = toggles && pressedControl_ == watched && mouse->button() == Qt::LeftButton &&
                           widget->rect().contains(mouse->position().toPoint());
        pressedControl_ = nullptr;
        if (click)
            ctx_.guarded([this] { GroupBox3Click(); });
        return true;
    }
    default:
        return false;
    }
}

// ---- the PLC identity: set-up ----

void TFDebug::ConnectPlcControls()
{
    Ui::FDebug& u = *ui_;
    InputSwitches = {u.RxSwitch1,  u.RxSwitch2,  u.RxSwitch3,  u.RxSwitch4,  u.RxSwitch5,  u.RxSwitch6,
                     u.RxSwitch7,  u.RxSwitch8,  u.RxSwitch9,  u.RxSwitch10, u.RxSwitch11, u.RxSwitch12,
                     u.RxSwitch13, u.RxSwitch14, u.RxSwitch15, u.RxSwitch16};
    temperatureButtons_ = {u.BTempWert1, u.BTempWert2, u.BTempWert3, u.BTempWert4};
    auto guard = [this](auto handler) { return [this, handler](auto&&...) { ctx_.guarded(handler); }; };

    connect(u.BStepRun, &QToolButton::clicked, this, guard([this] { BStepRunClick(); }));
    connect(u.BStepStop, &QToolButton::clicked, this, guard([this] { BStepStopClick(); }));
    connect(u.BStepOver, &QToolButton::clicked, this, guard([this] { BStepOverClick(); }));
    connect(u.BReset, &QToolButton::clicked, this, guard([this] { BResetClick(); }));
    connect(u.BUhrStellen, &QPushButton::clicked, this, guard([this] { BUhrStellenClick(); }));
    connect(u.BitBtn1, &QPushButton::clicked, this, guard([this] { BitBtn1Click(); }));
    // The layout binds the step count's change to the chart width's handler, which reads only its own box.
    connect(u.SEAnzahlSteps, qOverload<int>(&QSpinBox::valueChanged), this, guard([this] { SEAnzahlPunkteChange(); }));
    for (int n = 1; n <= DebugInputCount; ++n) {
        QSpinBox* box = debugInput(n);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, guard([this, n] { DB_WertChange(n); }));
        box->installEventFilter(this);
        if (auto* edit = box->findChild<QLineEdit*>())
            edit->installEventFilter(this);
        QToolButton* dots[] = {u.SpeedButton5, u.SpeedButton6, u.SpeedButton7, u.SpeedButton8};
        connect(dots[n - 1], &QToolButton::clicked, this, guard([this, n] { SpeedButtonClick(n); }));
    }
    connect(u.TrackBar1, &QSlider::valueChanged, this,
            [this](int position) { ctx_.guarded([this, position] { TrackBar1Change(position); }); });
    connect(u.TabInput, &QTabBar::currentChanged, this,
            [this](int tab) { ctx_.guarded([this, tab] { TabInputChange(tab); }); });

    // One group in which at most one toggle is down and all may be up.
    for (QToolButton* t : temperatureButtons_) {
        t->setCheckable(true);
        t->setToolTip(QStringLiteral("als Temperatur darstellen"));
        connect(t, &QToolButton::toggled, this, [this, t](bool down) {
            if (!down)
                return;
            for (QToolButton* other : temperatureButtons_)
                if (other != t)
                    other->setChecked(false);
        });
    }

    PopupMenu1 = new QMenu(this);
    QAction* toScope = PopupMenu1->addAction(QString::fromUtf8("Diese Signal in Scope anzeigen..."));
    toScope->setObjectName(QStringLiteral("SignalinScopeanzeigen1"));
    connect(toScope, &QAction::triggered, this, guard([this] { SignalinScopeanzeigen1Click(); }));
    std::vector<QWidget*> withPopup(InputSwitches.begin(), InputSwitches.end());
    withPopup.push_back(u.TabInput);
    for (QWidget* w : withPopup) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); });
    }
    // The indicators show the device's signals; a click does not switch them.
    for (QToolButton* sw : InputSwitches)
        sw->installEventFilter(this);
}

void TFDebug::PlcSetUp()
{
    // What the multicopter set-up hid and moved, the Voltrino needs: the signal group with its pages,
    // the address and bus size, the "Steps" and "Uhrzeit" tabs, the value labels "0:" to "3:" with
    // their temperature toggles and the channel viewer. GB_DBAnalogOut stays hidden: no request sends
    // its values, and shown it would lie over the value group.
    Ui::FDebug& u = *ui_;
    poll_.ChannelCount = PlcChannelCount;
    scope_.ChannelCount = PlcChannelCount;
    for (QWidget* w : std::initializer_list<QWidget*>{u.RBAnalog, u.RBDigital, u.GroupBox1, u.TabInput, u.SEAdresse,
                                                      u.Label14, u.BitBtn1, u.SEAnzahlSPS, u.Label18, u.Label17,
                                                      u.Label6, u.Label7, u.Label8, u.Label9, u.LWert1, u.LWert2,
                                                      u.LWert3, u.LWert4})
        w->show();
    for (QWidget* t : {u.BTempWert1, u.BTempWert2, u.BTempWert3, u.BTempWert4})
        t->show();
    for (QWidget* page : {u.TabSheet5, u.TabSheet2})
        u.PageControl1->setTabVisible(u.PageControl1->indexOf(page), true);
    u.PageControl1->setCurrentWidget(u.TabSheet5);
    u.Label15->setText(QStringLiteral("Debugdaten:"));
    // The value group keeps the height of its four rows; below it the group RxD with the receive
    // indicator and the address (at its layout place it would lie under the display mirror).
    u.GroupBox3->setGeometry(designValues_.x(), designValues_.y(), designValues_.width(), PlcValueGroupHeight);
    u.RxD->setGeometry(designValues_.x(), u.GroupBox3->geometry().bottom() + 3, designValues_.width(),
                       u.Panel1->height() - u.GroupBox3->geometry().bottom() - 5);
    u.RxD->setTitle(QStringLiteral("RxD"));
    u.LRxDaten->setGeometry(designRxIndicator_);
    u.Panel4->hide();
    // The labels "0:" to "3:" in the colours of their channels' points, on black as the value panel.
    QLabel* rows[] = {u.Label6, u.Label7, u.Label8, u.Label9};
    QLabel* values[] = {u.LWert1, u.LWert2, u.LWert3, u.LWert4};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SetTextColour(rows[k], ToColor(ScopeData::PlcAnalogColors[k]));
        for (QLabel* l : {rows[k], values[k]}) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::Window, Qt::black);
            l->setPalette(pal);
            l->setAutoFillBackground(true);
        }
    }
    reserveValueColumn();
    u.GB_DBAnalogOut->setAutoFillBackground(true);
    u.GB_DBAnalogOut->raise(); // shown, it lies over the value group

    // The decorative clock shows the PC's time.
    clockTick_ = new QTimer(this);
    clockTick_->setInterval(1000);
    auto showClock = [this] {
        const PcTime t = clock ? clock() : PcTime{};
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        ui_->Clock1->display(QString::fromLatin1(text));
    };
    connect(clockTick_, &QTimer::timeout, this, showClock);
    showClock();
    clockTick_->start();
}

QSpinBox* TFDebug::debugInput(int n) const
{
    QSpinBox* boxes[] = {ui_->DB_Wert1, ui_->DB_Wert2, ui_->DB_Wert3, ui_->DB_Wert4};
    return boxes[std::clamp(n, 1, DebugInputCount) - 1];
}

bool TFDebug::temperatureShown(unsigned k) const
{
    return poll_.DeviceMode == DeviceModePlc && temperatureButtons_[k % temperatureButtons_.size()] &&
           temperatureButtons_[k % temperatureButtons_.size()]->isChecked();
}

// ---- the PLC identity: program, reset and clock ----

void TFDebug::BStepRunClick()
{
    send(rq::BStepRunClick(static_cast<std::uint8_t>(ui_->SEAdresse->value())));
}

void TFDebug::BStepStopClick()
{
    send(rq::BStepStopClick(static_cast<std::uint8_t>(ui_->SEAdresse->value())));
}

void TFDebug::BStepOverClick()
{
    send(rq::BStepOverClick(static_cast<std::uint8_t>(ui_->SEAdresse->value()), ui_->SEAnzahlSteps->value()));
}

void TFDebug::BResetClick()
{
    // The main window sends the 'R' and clears the terminal; the monitor shows the reset under way.
    if (ctx_.FMain)
        ctx_.FMain->BResetClick();
    const PlcResetResult reset = rq::BResetClick(poll_);
    applyProgramStatus(ProgramStatusView{reset.statusText, reset.pressed, false});
}

void TFDebug::BUhrStellenClick()
{
    send(rq::BUhrStellenClick(clock ? clock() : CurrentPcTime()));
}

// ---- the PLC identity: debug analog inputs and the value dialog ----

void TFDebug::DB_WertChange(int n)
{
    if (!analogInputs_.DB_WertChange(n, debugInput(n)->value()))
        return;
    Ui::FDebug& u = *ui_;
    {
        const QSignalBlocker quiet(u.TrackBar1);
        u.TrackBar1->setValue(analogInputs_.TrackBarPosition);
    }
    u.TrackBar1->setProperty("Tag", analogInputs_.TrackBarTag);
    QLabel* texts[] = {u.LSWert1, u.LSWert2, u.LSWert3, u.LSWert4};
    texts[n - 1]->setText(toQString(analogInputs_.LSWert[static_cast<std::size_t>(n - 1)]));
}

void TFDebug::TrackBar1Change(int position)
{
    const int n = analogInputs_.TrackBar1Change(position);
    if (n == 0)
        return;
    // Setting the spin edit runs its change handler, which ties the track bar to it again.
    debugInput(n)->setValue(analogInputs_.DB_Wert[static_cast<std::size_t>(n - 1)]);
}

void TFDebug::SpeedButtonClick(int n)
{
    TFTime* dialog = ctx_.FTime;
    if (!dialog)
        return;
    Ui::FDebug& u = *ui_;
    QSpinBox* box = debugInput(n);
    dialog->move(x() + u.Panel1->x() + u.GB_DBAnalogOut->x() + box->x(),
                 y() + u.Panel1->y() + u.GB_DBAnalogOut->y() + box->y());
    dialog->ValueDialogValue = static_cast<std::uint16_t>(box->value());
    dialog->ShowModal();
    if (analogInputs_.ApplyDialogValue(n, dialog->ValueDialogValue))
        box->setValue(analogInputs_.DB_Wert[static_cast<std::size_t>(n - 1)]);
}

// ---- the PLC identity: signal pages ----

void TFDebug::showInputPage(int page)
{
    const auto result = rq::TabInputChange(page, false);
    if (!result)
        return;
    static const QIcon analog = SwitchGlyphs(false);
    static const QIcon digital = SwitchGlyphs(true);
    for (std::size_t i = 0; i < InputSwitches.size(); ++i) {
        QToolButton* sw = InputSwitches[i];
        const SwitchView& view = result->switches[i];
        sw->setIcon(view.digitalGlyphs ? digital : analog);
        sw->setProperty("DigitalGlyphs", view.digitalGlyphs);
        if (view.caption)
            sw->setText(toQString(*view.caption));
        sw->setVisible(view.visible);
        sw->repaint();
    }
}

void TFDebug::TabInputChange(int newTab)
{
    const auto result = rq::TabInputChange(newTab, ui_->BStepStop->isChecked());
    if (!result)
        return;
    showInputPage(newTab);
    ctx_.pump->processMessages();
    // While the program stands, the displays show the stored record on the new page.
    if (result->redisplayDebugRecord) {
        const auto copy = replies_.DebugRecordCopy;
        ReceiveDebugRecord(std::span(copy).first(replies_.DebugRecordCopyLength));
    }
}

void TFDebug::SignalinScopeanzeigen1Click()
{
    if (!rq::SignalinScopeanzeigen1Click(scope_, ui_->TabInput->currentIndex(), ScopePage))
        return;
    ui_->ChartListBox1->setChart(nullptr);
    ui_->ChartListBox1->setChart(&scope_.chart());
}

void TFDebug::BitBtn1Click()
{
    if (!ctx_.FLink)
        return;
    ctx_.FLink->ShowBeside(this);
    activateWindow();
}

// ---- chart CSV files ----

char TFDebug::decimalSeparator() const
{
    // The default locale is the system's unless the program sets another one.
    const QString point = QLocale().decimalPoint();
    // The files need a single ASCII character: a German locale gives a comma, while a longer or
    // non-ASCII separator falls back to the full stop.
    return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
}

void TFDebug::BExportCSVClick()
{
    const ChartCsv::Result result = ChartCsv::BExportCSVClick(scope_, *ctx_.dialogs, decimalSeparator());
    // Other outcomes, such as a cancelled dialog, pass without a message.
    if (result.outcome == ChartCsv::Outcome::FileError)
        ctx_.showException(result.error);
}

void TFDebug::BLoadCSVClick()
{
    readScopeControls();
    const ChartCsv::Result result = ChartCsv::BLoadCSVClick(scope_, *ctx_.dialogs, decimalSeparator());
    // Done for every outcome, so the controls match the recording even if loading failed.
    applyScopeControls();
    if (result.outcome == ChartCsv::Outcome::Done) {
        // The series list lists the file's titles; the name labels follow at their next update.
        ui_->ChartListBox1->setChart(nullptr);
        ui_->ChartListBox1->setChart(&scope_.chart());
    } else if (result.outcome == ChartCsv::Outcome::FileError) {
        ctx_.showException(result.error);
    }
}

// ---- settings of section "Debug" ----

DebugSettings TFDebug::settingsFromControls() const
{
    const Ui::FDebug& u = *ui_;
    // Starts from the present settings, so fields without a control here, such as the web address
    // and the series mask, are kept.
    DebugSettings s = settings_;
    s.SEAnzahlPunkte_Value = u.SEAnzahlPunkte->value();
    s.REDebugIntervall_Value = u.REDebugIntervall->value();
    s.RERemoteDisplayIntervall_Value = u.RERemoteDisplayIntervall->value();
    s.RBAnalog_Checked = u.RBAnalog->isChecked();
    s.RBDigital_Checked = u.RBDigital->isChecked();
    s.SEAdresse_Value = u.SEAdresse->value();
    s.SEAnzahlSPS_Value = u.SEAnzahlSPS->value();
    s.An4_Value = u.An4->value();
    s.An5_Value = u.An5->value();
    s.An6_Value = u.An6->value();
    s.An7_Value = u.An7->value();
    return s;
}

void TFDebug::applySettings(const DebugSettings& s)
{
    settings_ = s;
    Ui::FDebug& u = *ui_;
    // The signals are connected by now, so a changed value runs its handler just as if the user
    // had entered it.
    u.SEAnzahlPunkte->setValue(s.SEAnzahlPunkte_Value);
    u.REDebugIntervall->setValue(s.REDebugIntervall_Value);
    u.RERemoteDisplayIntervall->setValue(s.RERemoteDisplayIntervall_Value);
    // One of the two radio buttons stays checked; "Analog-Ein" wins when both are stored as set.
    if (s.RBDigital_Checked)
        u.RBDigital->setChecked(true);
    if (s.RBAnalog_Checked)
        u.RBAnalog->setChecked(true);
    u.SEAdresse->setValue(s.SEAdresse_Value); // a changed address runs SEAdresseChange, as any change does
    u.SEAnzahlSPS->setValue(s.SEAnzahlSPS_Value);
    u.An4->setValue(s.An4_Value);
    u.An5->setValue(s.An5_Value);
    u.An6->setValue(s.An6_Value);
    u.An7->setValue(s.An7_Value);

    // A negative coordinate stands for no stored position. The window is then centred: on an
    // available area of 1920 by 1040, a window of 1000 by 700 goes to 459, 169.
    if (s.Left >= 0 && s.Top >= 0) {
        move(s.Left, s.Top);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    const QString address = toQString(s.WebAddress);
    // Both texts are escaped because the label reads them as markup. They are inserted by one arg
    // call, so a %20 inside the address is not taken for a place marker.
    u.LWebLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(toQString(WebLinkTarget(s.WebAddress)).toHtmlEscaped(), address.toHtmlEscaped()));
}

void TFDebug::restoreSettings()
{
    // Loading starts from the control values, so a field that load leaves untouched keeps what the
    // window shows.
    DebugSettings s = settingsFromControls();
    s.load(*ctx_.settings);
    applySettings(s);
}

void TFDebug::storeSettings()
{
    settings_ = settingsFromControls();
    // The position belongs to the window and not to a control, so settingsFromControls does not
    // supply it.
    settings_.Left = x();
    settings_.Top = y();
    settings_.save(*ctx_.settings);
}

// ---- geometry ----

void TFDebug::reserveValueColumn()
{
    // The value column is placed by the identity set-up; the panel's layout, which holds the display
    // mirror, the groups and the pages, starts right of it.
    Ui::FDebug& u = *ui_;
    int right = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{u.GroupBox1, u.GroupBox3, u.RxD})
        if (!w->isHidden())
            right = std::max(right, w->geometry().right() + 1);
    QMargins margins = u.Panel1Layout->contentsMargins();
    margins.setLeft(right + ValueColumnGap);
    u.Panel1Layout->setContentsMargins(margins);
}

} // namespace rq
