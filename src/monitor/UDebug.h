// The monitor window: the poll cycle and link states, the display mirror with its keys, the motor test,
// the chart of the debug channels with its value labels, its CSV files, and the Voltrino's program,
// clock and signal pages.
#pragma once
#include <QDialog>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/AppContext.h"
#include "monitor/DebugSettings.h"
#include "monitor/MonitorReplies.h"
#include "monitor/PlcControl.h"
#include "monitor/PollCycle.h"
#include "monitor/ScopeData.h"
#include <QTimer>

#include "main/MonitorControl.h"
#include "platform/StatusLines.h"

class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace Ui {
class FDebug;
}

namespace rq {

class LedMatrixLine;

class TFDebug : public QDialog, public StatusLines, public MonitorControl {
    Q_OBJECT
public:
    explicit TFDebug(AppContext& ctx, QWidget* parent = nullptr);
    ~TFDebug() override;

    Ui::FDebug& ui() { return *ui_; }
    // The poll state: TransferActive, NoDataTicks, the link and the key latches.
    PollCycle& poll() { return poll_; }
    MonitorReplies& replies() { return replies_; }
    // The chart's recording, run state and series.
    ScopeData& scope() { return scope_; }
    // The settings of section "Debug" as last restored or stored.
    const DebugSettings& settings() const { return settings_; }

    // The four display lines, for device operations that report there.
    StatusLines& statusLines() override { return *this; }

    // What the firmware update needs of the monitor.
    void setTransferActive(bool active) override { poll_.TransferActive = active ? 1 : 0; }
    bool transferActive() const override { return poll_.TransferActive != 0; }
    bool isShown() const override { return isVisible(); }
    bool pollRunning() const override { return Timer1->isActive(); }
    void stopPoll() override { Timer1->stop(); }
    void startPoll() override { Timer1->start(); }
    void setWindowEnabled(bool enabled) override { setEnabled(enabled); }
    void setLine(int index, std::string_view text) override;
    LedMatrixLine& displayLine(int index) const;

    // Shows the window modally and returns when it has closed.
    void ShowModal();

    static constexpr std::size_t LabelledChannels = 32;
    std::uint8_t ValuePage = 0; // the value labels show channels 0..15 (0) or 16..31 (1)
    // Value and name label of each channel, children of Panel4, created by the first paint.
    std::array<QLabel*, LabelledChannels> ValueLabels{};
    std::array<QLabel*, LabelledChannels> NameLabels{};

    QTimer* Timer1 = nullptr;       // the 50 ms poll timer; other windows stop and start it
    QPushButton* BitBtn4 = nullptr; // "Controller flashen && Terminal..."
    QPushButton* BitBtn5 = nullptr; // "Exit"

    // The PLC identity: the page whose bytes the digital traces plot, the debug analog inputs with
    // their track bar, the switches' popup menu and the PC clock that the clock set reads.
    std::uint32_t ScopePage = 0;
    DebugAnalogInputs& analogInputs() { return analogInputs_; }
    QMenu* PopupMenu1 = nullptr;
    std::function<PcTime()> clock;
    // RxSwitch1..RxSwitch16, the indicators of the digital signals.
    std::array<QToolButton*, 16> InputSwitches{};

public slots:
    void FormShow();
    void FormPaint();
    void RxSwitch17Click();
    void BSyncClick();
    void ReceiveDebugAck();
    void ShowNoConnection();
    void SEAdresseChange(int value);
    void BitBtn4Click();
    void BitBtn5Click();
    void RQ_WriteParamClick();
    void CBDebugOutClick();
    void Slider_ALLEChange(int position);

    // The chart and its controls.
    void BStartClick();
    void BStopClick();
    void SEAnzahlPunkteChange();
    void Chart1MouseMove(const QString& readout);
    void Chart1DblClick();
    void BFullScreenClick();
    void ChartListBox1Exit();
    void GroupBox3Click();
    void BExportCSVClick();
    void BLoadCSVClick();

    // The PLC identity's device control and signal pages.
    void BStepRunClick();
    void BStepStopClick();
    void BStepOverClick();
    void BResetClick();
    void BUhrStellenClick();
    void DB_WertChange(int n); // DB_Wert1Change .. DB_Wert4Change
    void TrackBar1Change(int position);
    void SpeedButtonClick(int n); // SpeedButton5Click .. SpeedButton8Click open the dialog for input n
    void TabInputChange(int newTab);
    void SignalinScopeanzeigen1Click();
    void BitBtn1Click();

public:
    // Key handlers; only the sender's Tag counts.
    void BTaste1MouseDown(QObject* sender);
    void BTaste1MouseUp(QObject* sender);

    // Reply handlers, called by the frame reader with the bytes the frame decoded.
    void ReceiveDisplayLine(std::uint8_t line, std::span<const std::uint8_t> payload);
    void ReceiveDebugData(std::span<const std::uint8_t> payload);
    // The same for a record of any length (the stored copy of the last one while stopped).
    void ReceiveDebugRecord(std::span<const std::uint8_t> payload);
    void ReceiveChannelName(std::uint8_t index, std::span<const std::uint8_t> payload);
    void ReceiveVersion(std::span<const std::uint8_t> payload);
    void ShowProgramStatus(std::span<const std::uint8_t> payload);
    // The chart's scope step, for a 'D' frame while ScopeRunning, before ReceiveDebugData.
    void ScopeTick(std::span<const std::uint8_t> payload);
    // One sample of channel k, from ReceiveDebugData.
    void AddScopeSample(unsigned k, std::int16_t value);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ConstructionSetUp();
    void PlcSetUp();
    void ConnectPlcControls();
    void showInputPage(int page);
    QSpinBox* debugInput(int n) const;
    bool temperatureShown(unsigned k) const;
    void ChartSetUp();
    void FirstPaintSetup();
    void RegisterReplyHandlers();
    void FormCloseQuery();
    void FormClose();

    void readControls();
    void send(const MonitorRequest& request);
    void send(const std::vector<MonitorRequest>& requests);
    void finishTick(const TickResult& result);
    void applyLink(const LinkView& view);
    void applyLines(const DisplayLines& lines);
    void applyProgramStatus(const ProgramStatusView& view);
    void readScopeControls();
    void applyScopeControls();
    void showScopeMessages(const std::vector<ScopeMessage>& boxes);
    void placeFullScreenButton();
    bool valuePageClick(QObject* watched, QEvent* e);
    char decimalSeparator() const;

    DebugSettings settingsFromControls() const;
    void applySettings(const DebugSettings& s);
    void restoreSettings();
    void storeSettings();
    void reserveValueColumn();

    AppContext& ctx_;
    std::unique_ptr<Ui::FDebug> ui_;
    PollCycle poll_;
    MonitorReplies replies_{poll_};
    ScopeData scope_;
    DebugSettings settings_;
    bool closing_ = false;
    bool firstPaintFailed_ = false; // connecting the terminal in the first paint failed
    // Controls whose click toggles the value page, and the one last pressed (a click is a press
    // and a release on the same control).
    std::vector<QObject*> valuePageControls_;
    QObject* pressedControl_ = nullptr;
    // Layout geometry of the controls that the multicopter set-up moves and the PLC identity keeps.
    QRect designValues_, designRxIndicator_;
    DebugAnalogInputs analogInputs_;
    std::array<QToolButton*, 4> temperatureButtons_{};
    QTimer* clockTick_ = nullptr;
};

} // namespace rq
