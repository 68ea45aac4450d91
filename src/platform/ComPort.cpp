#include "platform/ComPort.h"

#include <algorithm>

namespace rq {

int BaudCodeToRate(int code)
{
    switch (code) {
    case BaudCode9600: return 9600;
    case BaudCode19200: return 19200;
    case BaudCode38400: return 38400;
    case BaudCode57600: return 57600;
    case BaudCode115200: return 115200;
    default: return 0;
    }
}

int PortBaudRate(int code)
{
    static constexpr int rates[] = {0,     110,   300,   600,   1200,   2400,   4800,   9600,
                                    14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // Codes index the table, so its order is fixed: code 9 gives 19200, as BaudCode19200 expects.
    if (code < 0 || code >= static_cast<int>(std::size(rates)))
        return 0;
    return rates[code];
}

ComPort::ComPort(std::unique_ptr<SerialDevice> device) : device_(std::move(device))
{
    device_->onReadyRead = [this] { deviceReadyRead(); };
    device_->onLost = [this] { deviceLost(); };
}

ComPort::~ComPort()
{
    // The callbacks go first, so closing the device cannot call back into an object that is being
    // destroyed.
    device_->onReadyRead = nullptr;
    device_->onLost = nullptr;
    device_->close();
}

bool ComPort::setPortName(const std::string& name)
{
    if (name == name_)
        return true;
    const bool wasOpen = isOpen();
    if (wasOpen)
        close();
    name_ = name;
    return !wasOpen || open();
}

void ComPort::setBaudCode(int code)
{
    baudCode_ = code;
    if (isOpen())
        device_->setBaudRate(PortBaudRate(code));
}

bool ComPort::open()
{
    if (isOpen())
        return true;
    std::string error;
    int rate = PortBaudRate(baudCode_);
    // Code 0 and codes outside the table open at 57600, while baudCode_ keeps the value that was
    // set.
    if (rate == 0)
        rate = 57600;
    if (!device_->open(name_, rate, error)) {
        lastError_ = "Unable to open com port (" + (error.empty() ? std::string("unknown error") : error) + ")";
        return false;
    }
    lastError_.clear();
    notifyOpen(true);
    return true;
}

void ComPort::openOrThrow()
{
    if (!open())
        throw ComPortError(lastError_);
}

void ComPort::close()
{
    if (!device_->isOpen())
        return;
    device_->close();
    notifyOpen(false);
}

bool ComPort::isOpen() const { return device_->isOpen(); }

bool ComPort::write(const std::uint8_t* data, std::size_t size)
{
    if (!isOpen())
        return false;
    return device_->write(data, size);
}

std::size_t ComPort::read(std::uint8_t* buffer, std::size_t maxSize)
{
    if (!isOpen())
        return 0;
    const std::size_t n = device_->read(buffer, maxSize);
    readTotal_ += n;
    return n;
}

std::size_t ComPort::bytesWaiting() const { return isOpen() ? device_->bytesAvailable() : 0; }

void ComPort::purge(bool input, bool output)
{
    if (isOpen())
        device_->purge(input, output);
}

void ComPort::attach(PortReceiver* receiver)
{
    // Only the pointer is kept, so a receiver has to detach before it is destroyed. Attaching
    // twice has no effect, which keeps a block from being delivered twice.
    if (!isAttached(receiver))
        attached_.push_back(receiver);
}

void ComPort::detach(PortReceiver* receiver)
{
    attached_.erase(std::remove(attached_.begin(), attached_.end(), receiver), attached_.end());
}

bool ComPort::isAttached(PortReceiver* receiver) const
{
    return std::find(attached_.begin(), attached_.end(), receiver) != attached_.end();
}

void ComPort::deviceReadyRead()
{
    // A delivery already running looks at the device again when its handler returns.
    if (delivering_)
        return;
    delivering_ = true;
    struct Delivering {
        bool& flag;
        ~Delivering() { flag = false; }
    } guard{delivering_};
    // The device does not announce bytes that arrived while a handler ran (a message box pumps events
    // inside it), so after each delivery whatever it still holds is delivered too.
    while (isOpen()) {
        const std::size_t waiting = device_->bytesAvailable();
        if (waiting == 0)
            break;
        if (waiting * 10 >= SerialInputBufferSize * 8) {
            // Input buffer 80 % full: emptied, the lost bytes are not reported.
            device_->purge(true, false);
            break;
        }
        if (!attached_.empty()) {
            block_.resize(waiting);
            const std::size_t got = read(block_.data(), block_.size());
            if (got == 0)
                break;
            const std::string_view text(reinterpret_cast<const char*>(block_.data()), got);
            // A receiver may detach itself or another one while handling the block.
            const std::vector<PortReceiver*> receivers = attached_;
            for (PortReceiver* r : receivers)
                if (isAttached(r))
                    r->receive(text);
        } else if (onRawReceive) {
            const std::uint64_t before = readTotal_;
            onRawReceive(waiting);
            if (readTotal_ == before)
                break;  // the handler left them; they wait for the next event
        } else {
            // Nobody takes the bytes: drop them so they do not pile up.
            block_.resize(waiting);
            if (read(block_.data(), block_.size()) == 0)
                break;
        }
    }
}

void ComPort::deviceLost()
{
    close();
    if (onLost)
        onLost();
}

void ComPort::notifyOpen(bool open)
{
    // A copy, so a handler may change the list; the change counts from the next notification.
    const auto handlers = onOpenChanged;
    for (const auto& h : handlers)
        h(open);
}

}  // namespace rq
