// The monitor window: the poll cycle and link states, the display mirror with its keys, the motor test.
#pragma once
#include <QDialog>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppContext.h"
#include "monitor/DebugSettings.h"
#include "monitor/MonitorReplies.h"
#include "monitor/PollCycle.h"
#include "platform/StatusLines.h"

class QPushButton;
class QTimer;

namespace Ui {
class FDebug;
}

namespace rq {

class LedMatrixLine;

class TFDebug : public QDialog, public StatusLines {
    Q_OBJECT
public:
    explicit TFDebug(AppContext& ctx, QWidget* parent = nullptr);
    ~TFDebug() override;

    Ui::FDebug& ui() { return *ui_; }
    // The poll state: TransferActive, NoDataTicks, the link and the key latches.
    PollCycle& poll() { return poll_; }
    MonitorReplies& replies() { return replies_; }
    // The settings of section "Debug" as last restored or stored.
    const DebugSettings& settings() const { return settings_; }

    // The four display lines, for device operations that report there.
    StatusLines& statusLines() { return *this; }
    void setLine(int index, std::string_view text) override;
    LedMatrixLine& displayLine(int index) const;

    // Shows the window modally and returns when it has closed.
    void ShowModal();

    // Window fields shared with the frame reader and the chart.
    std::uint8_t ScopeRunning = 0; // the chart runs
    std::uint8_t ValuePage = 0;    // the value labels show channels 0..15 (0) or 16..31 (1)
    // Titles of the chart's series as the device names them ('A'); "Analog<k>" until a name arrives.
    std::vector<std::string> SeriesTitles;

    QTimer* Timer1 = nullptr;       // the 50 ms poll timer; other windows stop and start it
    QPushButton* BitBtn4 = nullptr; // "Controller flashen && Terminal..."
    QPushButton* BitBtn5 = nullptr; // "Exit"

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

public:
    // Key handlers; only the sender's Tag counts.
    void BTaste1MouseDown(QObject* sender);
    void BTaste1MouseUp(QObject* sender);

    // Reply handlers, called by the frame reader with FramePayload.
    void ReceiveDisplayLine(std::uint8_t line, const std::uint8_t* payload);
    void ReceiveDebugData(const std::uint8_t* payload);
    void ReceiveChannelName(std::uint8_t index, const std::uint8_t* payload);
    void ReceiveVersion(const std::uint8_t* payload);
    void ShowProgramStatus(const std::uint8_t* payload);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ConstructionSetUp();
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

    DebugSettings settingsFromControls() const;
    void applySettings(const DebugSettings& s);
    void restoreSettings();
    void storeSettings();
    void anchorRightColumn();

    AppContext& ctx_;
    std::unique_ptr<Ui::FDebug> ui_;
    PollCycle poll_;
    MonitorReplies replies_{poll_};
    DebugSettings settings_;
    bool closing_ = false;
    // Layout geometry of the right-hand column, which narrows with a window below the layout width.
    QRect designScope_, designParams_, designPages_;
    int designWidth_ = 0;
};

} // namespace rq
