#include "main/UMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "main/FirmwareUpdate.h"
#include "main/PortOpenError.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "monitor/UDebug.h"
#include "monitor/ULink.h"
#include "platform/qt/ProgramFolder.h"
#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtProcessRunner.h"
#include "platform/qt/TextCodec.h"
#include "platform/qt/WindowPlacement.h"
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
// One text for each of the monitor's four display lines; Timer1Timer indexes this array with 0 to
// 3.
constexpr const char* ReflashBanner[4] = {"--= Rotorquadra  =--", "", "[Firmware-Update...]", ""};

// The literal is split because a hex escape takes in all hex digits that follow: "b" and "e" would
// otherwise become part of the character code.
constexpr const char* OpenDialog2Title = "\xDC" "ber Bootloader updaten...";
// One entry that lists .hex and .hcx files ("HEX-Datei (*.hex,*.hcx)|*.hex;*.hcx"), in Qt's filter syntax.
constexpr const char* OpenDialog2Filter = "HEX-Datei (*.hex,*.hcx) (*.hex *.hcx)";
constexpr const char* BootFileMarker = "Boot";
constexpr const char* BootFileCaption = "FEHLER";
constexpr const char* BootFileText = "Ein Bootloader muss mit einem ISP-Programm \xFC" "bertragen werden!";

// The PLC identity.
constexpr const char* PlcButton1Caption = "Laden && Prog";
constexpr const char* PlcChooseText = "\n\rBitte Datei w\xE4hlen...\n\r";
constexpr const char* PlcLoadedText = " loaded.\n\r";
constexpr const char* PlcAddressHeading = "Voltrino-Adresse \xE4ndern:";
constexpr const char* PlcResetText = "\n\rReset SPS...";
constexpr const char* OpenDialog1Title = "SPS-Programm laden...";
constexpr const char* OpenDialog1Filter = "SPS-Daten (*.vts)";  // "SPS-Daten|*.vts" in Qt's filter syntax
constexpr const char* ChoosePlcProgramText = "SPS-Programm w\xE4hlen...";
constexpr const char* PlcProgramExtension = ".vts";
// The layout's terminal font: "Courier New" with lines 17 pixels high, so the 25 rows fit the panel.
constexpr int PlcTerminalLineHeight = 17;
constexpr int PlcTerminalColumns = 90;
constexpr int PConfigTabWidth = 200;  // pixels, each tab of the settings panel
constexpr int PlcTerminalRows = 25;

// Sets a flag for the lifetime of the guard, also when an exception leaves the scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag instead of restoring its earlier value, so two guards on the same flag must
    // not be nested.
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

std::filesystem::path PathOf(const std::string& utf8Path)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
}

std::string BareNameOf(const std::string& utf8Path)
{
    const std::u8string name = PathOf(utf8Path).filename().u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

// An existing file (not a folder) whose name ends in ".vts", in any case.
bool IsPlcProgramFile(const std::string& utf8Path)
{
    if (utf8Path.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathOf(utf8Path), ec))
        return false;
    // u8string: the native narrow form of a path may not hold every character (Windows).
    const std::u8string ext = PathOf(utf8Path).extension().u8string();
    std::string lower(ext.begin(), ext.end());
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == PlcProgramExtension;
}

// The time of day of a file time from FirmwareFileTime in the platform's long time format.
std::string FileTimeOfDay(std::int64_t fileTime)
{
    using namespace std::chrono;
    const std::filesystem::file_time_type ft{std::filesystem::file_time_type::duration(fileTime)};
    const auto sys = time_point_cast<milliseconds>(file_clock::to_sys(ft));
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(sys.time_since_epoch().count());
    return fromQString(QLocale::system().toString(at.time(), QLocale::LongFormat));
}

QString MemoText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return toQString(text);
}
}  // namespace

TFMain::TFMain(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), ui_(std::make_unique<Ui::FMain>()), port_(std::make_unique<ComPort>(ctx.makeSerialDevice()))
{
    ctx_.FMain = this;
    ui_->setupUi(this);
    ui_->PageControl1->setTabWidth(PConfigTabWidth);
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
    plc_ = std::make_unique<PlcTransfer>(*client_, *writer_, AutoReflashArmed);
    plc_->AfterTransferHook = [this] { AfterTransferHook(); };
    plc_->firmwareFileTimeText = [this] {
        FirmwareFileAge = FirmwareFileTime(OpenDialog2_FileName);
        return FirmwareFileAge < 0 ? std::string() : FileTimeOfDay(FirmwareFileAge);
    };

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
    // Typed keys reach the port only while the terminal owns it: during a bootloader session a key
    // would be taken as a bootloader command ('e' erases the flash).
    term.onSend = [this](std::string_view bytes) {
        if (port_->isOpen() && port_->isAttached(&ComTerminal1()))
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
        // After a run Button1 shows its own identity's caption again.
        .setButtonCaption =
            [this](const std::string& c) {
                const bool idle = c == IspIdleCaption && ctx_.identity == Identity::Plc;
                ui_->Button1->setText(toQString(idle ? PlcButton1Caption : c));
            },
        .disarmAutoReflash = [this] { AutoReflashArmed = 0; },
        .runningChanged = [this](bool running) { setPortControlsEnabled(!running); },
    });
    connect(ui_->Button1, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { Button1Click(); }); });
    connect(ui_->BDebug, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { BDebugClick(); }); });
    connect(ui_->BCheckUpdate, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { BCheckUpdateClick(); }); });
    // The settings panel's controls (shown in the PLC identity only).
    connect(ui_->Button4, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { Button4Click(); }); });
    connect(ui_->Button3, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { Button3Click(); }); });
    connect(ui_->CBDisplay, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { ctx_.guarded([this, i] { CBHardwareChange(i); }); });
    connect(ui_->BitBtn1, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { BitBtn1Click(); }); });
    connect(ui_->BEraseProgram, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { BEraseProgramClick(); }); });
    // Started from the settings panel, the update shows the terminal first.
    connect(ui_->BFirmwareupdate, &QPushButton::clicked, this, [this] {
        ctx_.guarded([this] {
            Button3Click();
            BFirmwareupdateClick();
        });
    });
    connect(ui_->BCheckForUpdates, &QPushButton::clicked, this,
            [this] { ctx_.guarded([this] { BCheckForUpdatesClick(); }); });

    // Settings are restored before the show handler runs.
    setup_.load(*ctx_.settings);
    plcSettings_ = LoadPlcSettings(*ctx_.settings);
    plc_->PlcMemorySize = plcSettings_.MemorySize;
    plc_->PlcStartAddress = plcSettings_.StartAddress;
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
    // The timer, the callbacks that capture this and the two receivers are released before the
    // members are destroyed, so nothing the port does during its own destruction can reach the
    // terminal or the lamp.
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
    PlaceWindow(*this, setup_.Left && setup_.Top ? std::optional<QPoint>(QPoint(*setup_.Left, *setup_.Top))
                                                 : std::nullopt);
    // The first show then shows the window minimised.
    if (setup_.Minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
}

// Values that have no control read here, such as CBDisplay_Tag, the dialog folders and
// LastUpdateCheck, keep what setup_ already holds and are saved unchanged.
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

// Runs at each show, also when BCheckUpdateClick shows the window again; FirstPaintPending limits
// the set-up to the first time.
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
    } else {
        // The monitor stays closed: the user opens it with "Debug...".
        ComTerminal1().put("---== " + setup_.PlcBannerAddress + " ==---", InfoColour);
        ComTerminal1().put(PlcChooseText, InfoColour);
        if (!plcSettings_.error.empty())
            ComTerminal1().put(plcSettings_.error, AlertColour);
    }
}

// Must run only once: it connects the clicks of Button2 and BReset, shifts Button1 relative to its
// current place and takes 25 pixels off the height, all of which would add up on a second run.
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
    // The row is laid out from right to left, each button placed from its neighbour's final
    // position and width. With Button1 at x = 600 after the shift, Button2 gets 600 - 200 - 5 =
    // 395, and BReset is then placed to the left of that.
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
    // The hidden box keeps a role as a stored state: AutoUpdate1Click copies the menu's check mark
    // into it.
    u.CBAutoReload->setChecked(false);
    u.SEAdresse->hide();
    u.Label6->hide();
    u.BDebug->move(u.CBAutoReload->x(), u.Button1->y());
    setFixedSize(width(), height() - 25);
    // The terminal panel takes the whole window, whose height was reduced just before.
    u.PTerm->resize(width(), height());
}

void TFMain::FirstShowPlc()
{
    // The layout holds the PLC identity's places, captions and hints; only the bindings are made here.
    Ui::FMain& u = *ui_;
    setWindowTitle(toQString(std::string("Voltrino Downloader ") + ToolVersion + setup_.PlcCaptionNotice));
    ComTerminal1().setFontLineHeight(PlcTerminalLineHeight);
    ComTerminal1().setColumns(PlcTerminalColumns);
    ComTerminal1().setRows(PlcTerminalRows);
    connect(u.Button2, &QPushButton::clicked, this, [this] { ctx_.guarded([this] { Button2Click(); }); });
    connect(u.BReset, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { BResetClick(); }); });
    // Choosing another program: the first entry of Button2's menu, above the recent firmware files.
    ChoosePlcProgram1 = new QAction(toQString(ChoosePlcProgramText), PopupMenu2);
    PopupMenu2->insertAction(Lastopenedfiles1->menuAction(), ChoosePlcProgram1);
    connect(ChoosePlcProgram1, &QAction::triggered, this, [this] { ctx_.guarded([this] { ChoosePlcProgramClick(); }); });
    StartInstallerCheckIfDue();
}

void TFMain::ApplyDisplaySelection()
{
    // A tag past the end selects the last entry: with 3 entries, tag 5 gives index 2. An empty
    // list gives -1, no selection.
    ui_->CBDisplay->setCurrentIndex(ui_->CBDisplay->count() > 0 ? std::min(setup_.CBDisplay_Tag, ui_->CBDisplay->count() - 1) : -1);
}

void TFMain::CommonStartUp()
{
    FirstPaintPending = 0;
    ApplyDisplaySelection();
    ui_->PageControl1->setCurrentWidget(ui_->TS_SPS);
    // The selector is bound to the port's name: it shows the port that opens, whatever entry the stored
    // index names (the ISP run hands the selector's text to the programmer as its port).
    ui_->ComComboBox1->showPort(QString::fromStdString(port_->portName()));
    if (!ui_->CBCloseComport->isChecked()) {
        if (!port_->open())
            ComTerminal1().put(PortOpenErrorText, AlertColour);
    }
    SavedBaudRate = port_->baudCode();
}

// A failure leaves as an exception, so the caller's remaining steps are skipped: BDebugClick then
// does not show the monitor.
void TFMain::ConnectTerminal() { port_->openOrThrow(); }

void TFMain::DisconnectTerminal() { port_->close(); }

bool TFMain::TerminalConnected() const { return port_->isOpen(); }

void TFMain::BDebugClick()
{
    if (BootloaderBusy())
        return;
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
    if (BootloaderBusy())
        return;
    SendFrame('R', 0, 0, nullptr);
    ComTerminal1().clear();
}

// ---- PLC identity ----

bool TFMain::BootloaderBusy() const
{
    return updateRunning_ || tickRunning_ || eepromRunning_ || plcRunning_ || client_->sessionOpen() ||
           isp_->Running();
}

void TFMain::setPortControlsEnabled(bool enabled)
{
    // Button1 stays: it is the programmer's stop button. Button2's menu goes with Button2.
    for (QWidget* w : {static_cast<QWidget*>(ui_->Button2), static_cast<QWidget*>(ui_->BDebug),
                       static_cast<QWidget*>(ui_->BReset), static_cast<QWidget*>(ui_->ComLed1),
                       static_cast<QWidget*>(ui_->BFirmwareupdate), static_cast<QWidget*>(ui_->BitBtn1),
                       static_cast<QWidget*>(ui_->BEraseProgram)})
        w->setEnabled(enabled);
}

void TFMain::Button2Click()
{
    // Without a program the user is asked for one (never the ISP handler: a HEX file chosen there must
    // not be converted as a PLC program).
    if (!IsPlcProgramFile(OpenDialog1_FileName)) {
        ChoosePlcProgramClick();
        return;
    }
    LoadAndTransferPlcProgram(OpenDialog1_FileName);
}

void TFMain::ChoosePlcProgramClick()
{
    if (BootloaderBusy())
        return;
    const auto file = ctx_.dialogs->openFile({OpenDialog1Title, OpenDialog1Filter, setup_.OpenDialog1_InitialDir, {}});
    if (!file)
        return;
    if (!IsPlcProgramFile(*file)) {
        ctx_.dialogs->messageBox("FEHLER", "Keine SPS-Datei (*.vts): " + Cp1252FromUtf8(*file), MsgIcon::Error,
                                 MsgButtons::Ok);
        return;
    }
    LoadAndTransferPlcProgram(*file);
}

void TFMain::LoadAndTransferPlcProgram(std::string path)
{
    if (BootloaderBusy())
        return;
    FlagGuard running(plcRunning_);
    setup_.OpenDialog1_InitialDir = FolderOf(path);
    ReadFailure failure = ReadFailure::None;
    const auto bytes = ReadWholeFile(PathOf(path), PlcProgramFileLimit, &failure);
    if (!bytes) {
        // A file that was not read is no current program: the next click asks for one instead of failing again.
        const std::string shown = Cp1252FromUtf8(path);
        if (path == OpenDialog1_FileName)
            OpenDialog1_FileName.clear();
        if (failure == ReadFailure::TooLarge)
            throw std::runtime_error(PlcProgramTooLargeText(shown));
        throw std::runtime_error("Cannot open file \"" + shown + "\".");
    }
    OpenDialog1_FileName = path;
    // The file is text in the PC's character set (Windows-1252), kept as its bytes.
    PlcProgramFile file = ReadPlcProgramText(*bytes);
    ui_->Memo1->setPlainText(MemoText(file.Memo1));
    ui_->Memo2->setPlainText(MemoText(file.Memo2));
    plc_->Memo2 = std::move(file.Memo2);
    plc_->Memo2Lines = std::move(file.Memo2Lines);

    ComTerminal& term = ComTerminal1();
    term.clear();
    term.put("\n\r" + Cp1252FromUtf8(BareNameOf(path)) + PlcLoadedText, OkColour);
    if (!plcSettings_.error.empty()) {
        // A refused memory size or start address: nothing is sent with a guessed value.
        term.put(plcSettings_.error, AlertColour);
    } else if (plc_->LoadPlcProgram() && ui_->CBAutoReload->isChecked()) {
        Timer1->start();
    }
    if (ui_->CBCloseComport->isChecked())
        DisconnectTerminal();
}

void TFMain::Button3Click()
{
    ui_->PConfig->hide();
    ui_->PTerm->show();
}

void TFMain::Button4Click()
{
    ui_->PTerm->hide();
    ui_->PConfig->show();
}

void TFMain::CBHardwareChange(int index)
{
    setup_.CBDisplay_Tag = index;
    ApplyDisplaySelection();
}

void TFMain::BitBtn1Click()
{
    if (BootloaderBusy())
        return;
    FlagGuard running(plcRunning_);
    Button3Click();
    ComTerminal& term = ComTerminal1();
    term.clear();
    term.setColour(AlertColour);
    if (port_->isOpen())
        term.write(PlcAddressHeading);
    ui_->SEAdresse->setValue(ui_->SEaltAdr->value());
    if (client_->ConnectBootloader(false)) {
        ui_->SEAdresse->setValue(ui_->SEneuAdr->value());
        AfterTransferHook();
    }
    term.put(PlcResetText, InfoColour);
    client_->EndBootloaderSession();
}

void TFMain::BEraseProgramClick()
{
    if (BootloaderBusy())
        return;
    FlagGuard running(plcRunning_);
    Button3Click();
    plc_->ErasePlcProgram();
}

void TFMain::Button1Click()
{
    // A second click while the programmer runs stops it; no run starts while the port is in use.
    if (!isp_->Running() && BootloaderBusy())
        return;
    isp_->Button1Click();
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
    if (BootloaderBusy() || !port_->isAttached(&ComTerminal1()))
        return;
    if (port_->isOpen())
        DisconnectTerminal();
    else
        ConnectTerminal();
}

void TFMain::ComComboBox1Change(int index)
{
    // A port that was open and does not open on the new name is reported as at start-up.
    if (index >= 0 && !port_->setPortName(ui_->ComComboBox1->itemText(index).toStdString()))
        ComTerminal1().put(PortOpenErrorText, AlertColour);
    ui_->ComComboBox1->setTag(index);
    ui_->ComComboBox1->showPort(QString::fromStdString(port_->portName()));
}

void TFMain::ComDataPacket1Packet(std::string_view text) { reader_.ComDataPacket1Packet(text); }

void TFMain::ComPort1RxChar(std::size_t count)
{
    // Everything the bootloader sends lands in its raw receive buffer (the excess is dropped).
    client_->ComPort1RxChar(count);
}

// Both the window and the client keep this pointer without owning it, so the monitor has to
// outlive them or be replaced here first. Timer1Timer accepts a null pointer.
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
    if (updateRunning_ || eepromRunning_ || plcRunning_ || isp_->Running())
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
    if (RefusedBootFile(path)) {
        // A caller that set TransferActive for this update: do not leave the monitor's poll suspended.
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

bool TFMain::RefusedBootFile(const std::string& path)
{
    if (path.find(BootFileMarker) == std::string::npos)
        return false;
    // Nothing may try it again: the re-flash timer stops before the box, so no tick meets the file again.
    Timer1->stop();
    AutoReflashArmed = 0;
    ctx_.dialogs->messageBox(BootFileCaption, BootFileText, MsgIcon::Error, MsgButtons::Ok);
    return true;
}

void TFMain::AfterTransferHook() {}

void TFMain::Timer1Timer()
{
    if (!AutoReflashArmed)
        return;
    // A tick inside an update, an EEPROM reset or a PLC operation starts nothing; a later tick sees the change.
    if (BootloaderBusy())
        return;
    // Any difference counts: a newer, an older and a missing file all start a re-flash.
    if (FirmwareFileTime(OpenDialog2_FileName) == FirmwareFileAge)
        return;
    // Refused before the monitor is touched, so it stays as it was.
    if (RefusedBootFile(OpenDialog2_FileName))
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
    if (BootloaderBusy())
        return;
    if (RefusedBootFile(name))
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
    if (BootloaderBusy())
        return;
    FlagGuard running(eepromRunning_);
    client_->FirmwareFileName = OpenDialog2_FileName;
    client_->ReinitEeprom();
}

void TFMain::rebuildRecentMenu()
{
    // The item that started an update may be the one being replaced: delete the old items later.
    for (QAction* old : Lastopenedfiles1->actions()) {
        // actions() returns a copy of the list, so removing an entry does not disturb the loop.
        Lastopenedfiles1->removeAction(old);
        old->deleteLater();
    }
    for (const std::string& name : mru_.names()) {
        // Each item captures its name by value, because mru_ changes its order with the next
        // update while the item may still exist.
        QAction* item = Lastopenedfiles1->addAction(QString::fromStdString(name));
        connect(item, &QAction::triggered, this,
                [this, name] { ctx_.guarded([this, name] { MRUManager1Click(name); }); });
    }
    Lastopenedfiles1->setEnabled(!mru_.empty());
}

void TFMain::closeEvent(QCloseEvent* e)
{
    // A further close event is accepted without saving again, so settings read after the port was
    // released cannot replace the first ones.
    if (!closed_) {
        closed_ = true;
        // Position, minimized state and port settings are read before FormClose takes the port
        // down.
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
        // Events still queued are handled while both receivers are attached; only then are they
        // taken off the closed port.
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
