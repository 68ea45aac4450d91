// An in-memory serial device: what the program writes goes to onWrite (the simulated
// board's input); what the board sends is pushed with deliver(). Faults can be injected.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/SerialDevice.h"

namespace rq {

class FakeSerialDevice : public SerialDevice {
public:
    bool open(const std::string& name, int baudRate, std::string& error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool setBaudRate(int baudRate) override;
    bool write(const std::uint8_t* data, std::size_t size) override;
    std::size_t bytesAvailable() const override { return input_.size(); }
    std::size_t read(std::uint8_t* buffer, std::size_t maxSize) override;
    void purge(bool input, bool output) override;

    // Board side: bytes that arrive at the program (at most SerialInputBufferSize held); raises the
    // ready-read event unless its handler is running.
    void deliver(std::string_view bytes);
    // The device disappears (a pulled adapter).
    void pull();

    std::function<void(std::string_view)> onWrite;   // what the program sent
    std::function<void(int baudRate)> onBaudRate;

    bool failOpen = false;
    bool failWrite = false;
    std::string openedName;
    int baudRate = 0;
    std::string written;  // everything the program wrote, in order
    int openCount = 0;

private:
    bool open_ = false;
    bool announcing_ = false;  // inside onReadyRead
    std::deque<std::uint8_t> input_;
};

}  // namespace rq
