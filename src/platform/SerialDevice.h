// The device under a ComPort: a real serial port (Qt) or an in-memory one (tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace rq {

// The driver's input buffer: a device holds at most this many received bytes; what arrives beyond
// them while nobody reads is dropped (or left with the system), never stored.
inline constexpr std::size_t SerialInputBufferSize = 64536;

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS off.
    virtual bool open(const std::string& name, int baudRate, std::string& error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool setBaudRate(int baudRate) = 0;
    // Writes every byte or fails; returns after the bytes are out or the write time-out passed.
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
    virtual std::size_t bytesAvailable() const = 0;
    virtual std::size_t read(std::uint8_t* buffer, std::size_t maxSize) = 0;
    virtual void purge(bool input, bool output) = 0;

    // Set by the owning ComPort: new bytes arrived; the device went away while open.
    std::function<void()> onReadyRead;
    std::function<void()> onLost;
};

}  // namespace rq
