// The program's serial port: name, baud code, open state, and the receivers attached to it.
// While any receiver is attached it gets every received block and the raw receive event
// does not fire; with none attached the raw receive event fires with the waiting count.
// Delivery is never nested: data that arrives while a handler runs (and pumps events)
// is delivered after that handler returns. The device holds at most SerialInputBufferSize
// bytes; when a delivery finds it 80 % full, everything held is discarded unreported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SerialDevice.h"

namespace rq {

// Baud codes of the port: 7 = 9600, 9 = 19200, 10 = 38400, 12 = 57600, 13 = 115200, ...
inline constexpr int BaudCode9600 = 7;
inline constexpr int BaudCode19200 = 9;
inline constexpr int BaudCode38400 = 10;
inline constexpr int BaudCode57600 = 12;
inline constexpr int BaudCode115200 = 13;

// Rates of the five codes the program names; 0 for every other code.
int BaudCodeToRate(int code);
// The rate the device runs at for any code of the port's table (0 = custom, unused).
int PortBaudRate(int code);

class PortReceiver {
public:
    virtual ~PortReceiver() = default;
    virtual void receive(std::string_view block) = 0;
};

class ComPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ComPort {
public:
    explicit ComPort(std::unique_ptr<SerialDevice> device);
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Takes the new name; an open port is closed and opened again on it. False when that reopening
    // failed (the port stays closed on the new name, lastError() says why), true otherwise.
    bool setPortName(const std::string& name);
    const std::string& portName() const { return name_; }
    int baudCode() const { return baudCode_; }
    void setBaudCode(int code);  // applied at once when open

    // Returns false and sets lastError() ("Unable to open com port (...)") when it fails.
    bool open();
    // As open(), but throws ComPortError with the same message.
    void openOrThrow();
    void close();
    bool isOpen() const;
    const std::string& lastError() const { return lastError_; }

    bool write(const std::uint8_t* data, std::size_t size);
    bool write(std::string_view bytes) { return write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); }
    std::size_t read(std::uint8_t* buffer, std::size_t maxSize);
    std::size_t bytesWaiting() const;
    void purge(bool input, bool output);

    void attach(PortReceiver* receiver);
    void detach(PortReceiver* receiver);
    bool isAttached(PortReceiver* receiver) const;

    // Raw receive event (ComPort1RxChar): count of waiting bytes; the handler reads them.
    std::function<void(std::size_t count)> onRawReceive;
    // Open state changed (the lamp).
    std::vector<std::function<void(bool open)>> onOpenChanged;
    // The device went away while open; the port is already closed when this runs. One owner at a
    // time sets it (a bootloader session, for as long as it runs).
    std::function<void()> onLost;

    SerialDevice& device() { return *device_; }

private:
    void deviceReadyRead();
    void deviceLost();
    void notifyOpen(bool open);

    std::unique_ptr<SerialDevice> device_;
    std::string name_ = "COM1";
    int baudCode_ = BaudCode57600;
    std::string lastError_;
    std::vector<PortReceiver*> attached_;
    std::vector<std::uint8_t> block_;
    std::uint64_t readTotal_ = 0;  // bytes read from the device so far
    bool delivering_ = false;
};

}  // namespace rq
