// The bootloader client wired as the main window wires it, to an in-memory port on the virtual clock.
#pragma once
#include <memory>

#include "main/BootloaderClient.h"
#include "main/FrameWriter.h"
#include "platform/ComPort.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/RecordingTerminal.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualClock.h"
#include "support/BootFakes.h"

namespace rq::test {

struct BootClientRig {
    explicit BootClientRig(FirmwareImageState& firmware)
        : port(Device(dev)), writer(port, clock, dialogs, boot), window(port),
          client(port, clock, terminal, dialogs, writer, boot, firmware, window)
    {
        client.setMonitor(&monitor);
        port.onRawReceive = [this](std::size_t n) { client.ComPort1RxChar(n); };
    }

    // Opens the port and notes its rate as the one to return to, as the first paint does.
    bool open()
    {
        if (!port.open())
            return false;
        boot.SavedBaudRate = port.baudCode();
        return true;
    }

    VirtualClock clock;
    FakeSerialDevice* dev = nullptr;  // owned by port
    ComPort port;
    ScriptedDialogs dialogs;
    RecordingTerminal terminal;
    BootConnectionState boot;
    FrameWriter writer;
    FakeBootWindow window;
    FakeMonitor monitor{&clock};
    BootloaderClient client;

private:
    static std::unique_ptr<SerialDevice> Device(FakeSerialDevice*& dev)
    {
        auto d = std::make_unique<FakeSerialDevice>();
        dev = d.get();
        return d;
    }
};

}  // namespace rq::test
