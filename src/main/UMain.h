// The main window: the program's console with the terminal on the serial port, the port
// selector and lamp, and the buttons of the device operations.
#pragma once
#include <QWidget>
#include <memory>

#include "app/AppContext.h"
#include "main/BootConnection.h"
#include "main/FormatBuffer.h"
#include "main/FrameReader.h"
#include "main/FrameWriter.h"
#include "main/SetupSettings.h"
#include "platform/ComPort.h"
#include "platform/PacketSplitter.h"

class QMenu;
class QAction;

namespace Ui {
class FMain;
}

namespace rq {

class ComTerminal;

class TFMain : public QWidget {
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

    // The frame writer: frames command for address with the first length bytes of data.
    void SendFrame(std::uint8_t command, std::uint8_t address, unsigned length, const std::uint8_t* data)
    {
        writer_->SendFrame(command, address, length, data);
    }
    AppContext& context() { return ctx_; }
    SetupSettings& setup() { return setup_; }

    // Shared state of the main unit.
    std::uint8_t FirstPaintPending = 1;
    int SavedBaudRate = BaudCode57600;
    FormatBuffer formatBuffer;

    bool CBCloseComportChecked() const;

    // Connecting the terminal opens the port when it is closed; throws ComPortError on failure.
    void ConnectTerminal();
    void DisconnectTerminal();
    bool TerminalConnected() const;

public slots:
    void FormPaint();
    void BDebugClick();
    void BCheckUpdateClick();
    void ComLed1Click();
    void ComComboBox1Change(int index);
    void ComDataPacket1Packet(std::string_view text);
    void ComPort1RxChar(std::size_t count);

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

    AppContext& ctx_;
    std::unique_ptr<Ui::FMain> ui_;
    std::unique_ptr<ComPort> port_;
    BootConnectionState boot_;
    PacketSplitter splitter_;
    FrameReader reader_;
    std::unique_ptr<FrameWriter> writer_;
    SetupSettings setup_;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* AutoUpdate1 = nullptr;
    QAction* STRxspeedup1 = nullptr;
    bool terminalConnected_ = true;
    bool closed_ = false;
};

}  // namespace rq
