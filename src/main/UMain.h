// The main window: the program's console with the terminal on the serial port, the port
// selector and lamp, and the buttons of the device operations.
#pragma once
#include <QWidget>
#include <memory>

#include "context/AppContext.h"
#include "main/BootConnection.h"
#include "main/BootWindow.h"
#include "main/BootloaderClient.h"
#include "main/FirmwareImage.h"
#include "main/FormatBuffer.h"
#include "main/IspFlash.h"
#include "main/FrameReader.h"
#include "main/FrameWriter.h"
#include "main/MonitorControl.h"
#include "main/PlcSettings.h"
#include "main/PlcTransfer.h"
#include "main/RecentFileList.h"
#include "main/SetupSettings.h"
#include "monitor/PlcSignals.h"
#include "platform/ComPort.h"
#include "platform/PacketSplitter.h"
#include "versions/InstallerCheck.h"

class QMenu;
class QAction;
class QTimer;

namespace Ui {
class FMain;
}

namespace rq {

class ComTerminal;

class TFMain : public QWidget, public BootWindow {
    Q_OBJECT
public:
    explicit TFMain(AppContext& ctx, QWidget* parent = nullptr);
    ~TFMain() override;

    Ui::FMain& ui() { return *ui_; }
    ComPort& ComPort1() { return *port_; }
    ComTerminal& ComTerminal1();
    PacketSplitter& ComDataPacket1() { return splitter_; }
    FrameReader& Reader() { return reader_; }
    BootConnectionState& Boot() { return boot_; }
    FrameWriter& Writer() { return *writer_; }
    BootloaderClient& Client() { return *client_; }
    FirmwareImageState& Firmware() { return *firmware_; }
    // The monitor's side of the bootloader sessions; nullptr: no monitor, every call is skipped.
    void setMonitorControl(MonitorControl* monitor);
    MonitorControl* monitorControl() const { return monitor_; }

    // The frame writer: frames command for address with the first length bytes of data.
    void SendFrame(std::uint8_t command, std::uint8_t address, unsigned length, const std::uint8_t* data)
    {
        writer_->SendFrame(command, address, length, data);
    }
    AppContext& context() { return ctx_; }
    SetupSettings& setup() { return setup_; }

    // The table of communication channels that the channel viewer shows; all flags clear at start.
    LinkChannelTable LinkChannels;

    // Shared state of the main unit.
    std::uint8_t FirstPaintPending = 1;
    int& SavedBaudRate = boot_.SavedBaudRate;  // the bootloader connection's rate to return to
    FormatBuffer formatBuffer;

    // Firmware update and automatic re-flash.
    std::string OpenDialog2_FileName;   // the current firmware file's full path (UTF-8)
    std::uint8_t AutoReflashArmed = 0;  // set by a successful update; the re-flash timer acts only then
    std::int64_t FirmwareFileAge = -1;  // last-write time of the file when its update started
    QTimer* Timer1 = nullptr;           // the re-flash check, every second
    RecentFileList& MRUManager1() { return mru_; }
    QMenu* Lastopenedfiles1 = nullptr;  // "Recent files..." in Button2's context menu
    QAction* AutoUpdate1Item() const { return AutoUpdate1; }

    // PLC program transfer.
    std::string OpenDialog1_FileName;  // the chosen PLC program (.vts), full path (UTF-8); empty: none yet
    PlcTransfer& Plc() { return *plc_; }
    const PlcSettings& plcSettings() const { return plcSettings_; }
    QAction* ChoosePlcProgramItem() const { return ChoosePlcProgram1; }
    QAction* STRxspeedup1Item() const { return STRxspeedup1; }

    // Called after every successful transfer; it has no effect.
    void AfterTransferHook();

    // BootWindow: what a bootloader session does to this window.
    void setBootButtonsEnabled(bool enabled) override;
    void setTerminalAttached(bool attached) override;
    void setSplitterAttached(bool attached) override;

    bool CBCloseComportChecked() const;

    // Connecting the terminal opens the port when it is closed; throws ComPortError on failure.
    void ConnectTerminal();
    void DisconnectTerminal();
    bool TerminalConnected() const;

public slots:
    void FormPaint();
    void BDebugClick();
    void Button1Click();
    void BCheckUpdateClick();
    void ComLed1Click();
    void ComComboBox1Change(int index);
    void ComDataPacket1Packet(std::string_view text);
    void ComPort1RxChar(std::size_t count);
    void BFirmwareupdateClick();
    void Timer1Timer();
    void MRUManager1Click(const std::string& name);
    void AutoUpdate1Click();
    void STRxspeedup1Click();
    void ReinitEeprom();
    // The PLC identity's reset: 'R' to address 0, then the terminal is cleared (the monitor calls it too).
    void BResetClick();
    // The installer version check (PLC identity): starts the lookup of the version host; one check at a time.
    void BCheckForUpdatesClick();
    // PLC identity: "Neuladen && Prog" loads the chosen program and transfers it; without one it asks.
    void Button2Click();
    // Asks for a PLC program (OpenDialog1) and loads and transfers it at once; cancel does nothing.
    void ChoosePlcProgramClick();
    void Button3Click();
    void Button4Click();
    void CBHardwareChange(int index);
    // The address change: SEAdresse shows SEaltAdr during the connection, SEneuAdr after a good one.
    void BitBtn1Click();
    void BEraseProgramClick();
    // The first paint's version-check trigger: starts the check when it is due.
    void StartInstallerCheckIfDue();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FirstShowMulticopter();
    void FirstShowPlc();
    void CommonStartUp();
    void ApplyDisplaySelection();
    void FormClose();
    void applySettingsToControls();
    void collectSettingsFromControls();
    void updateLamp();
    void FirmwareUpdateSequence(bool withDialog);
    void rebuildRecentMenu();
    // Loads a PLC program file into Memo1/Memo2 and runs the load; throws when it cannot be read.
    void LoadAndTransferPlcProgram(std::string path);
    // A firmware path naming a bootloader is refused: the box, Timer1 stopped and disarmed. True when refused.
    bool RefusedBootFile(const std::string& path);
    // Any work that owns the port in progress: bootloader work (update, tick, EEPROM reset, PLC
    // operation) or the ISP programmer, which has the port closed for itself. Nothing else may open it.
    bool BootloaderBusy() const;
    // The controls that would open or use the port; off while the ISP programmer runs.
    void setPortControlsEnabled(bool enabled);

    AppContext& ctx_;
    std::unique_ptr<Ui::FMain> ui_;
    std::unique_ptr<ComPort> port_;
    BootConnectionState boot_;
    PacketSplitter splitter_;
    FrameReader reader_;
    std::unique_ptr<FrameWriter> writer_;
    std::unique_ptr<FirmwareImageState> firmware_;
    std::unique_ptr<BootloaderClient> client_;
    std::unique_ptr<PlcTransfer> plc_;
    PlcSettings plcSettings_;
    MonitorControl* monitor_ = nullptr;
    std::unique_ptr<ProcessRunner> ispRunner_;
    std::unique_ptr<IspFlash> isp_;
    std::unique_ptr<InstallerCheck> installerCheck_;  // its URL text exists in both identities
    RecentFileList mru_;
    SetupSettings setup_;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* AutoUpdate1 = nullptr;
    QAction* STRxspeedup1 = nullptr;
    QAction* ChoosePlcProgram1 = nullptr;  // top of Button2's menu in the PLC identity
    bool terminalConnected_ = true;
    bool closed_ = false;
    bool updateRunning_ = false;  // a firmware update runs (from taking the file to the closing steps)
    bool tickRunning_ = false;    // a re-flash tick is starting an update
    bool eepromRunning_ = false;  // an EEPROM reset runs (its question included)
    bool plcRunning_ = false;     // a PLC load, transfer, erase or address change runs
};

}  // namespace rq
