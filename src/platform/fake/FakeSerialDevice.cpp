#include "platform/fake/FakeSerialDevice.h"

#include <algorithm>

namespace rq {

bool FakeSerialDevice::open(const std::string& name, int rate, std::string& error)
{
    if (failOpen) {
        error = "No such file or directory";
        return false;
    }
    open_ = true;
    openedName = name;
    baudRate = rate;
    ++openCount;
    return true;
}

void FakeSerialDevice::close()
{
    open_ = false;
    input_.clear();
}

bool FakeSerialDevice::setBaudRate(int rate)
{
    baudRate = rate;
    if (onBaudRate)
        onBaudRate(rate);
    return true;
}

bool FakeSerialDevice::write(const std::uint8_t* data, std::size_t size)
{
    // Failed writes leave no trace in written and do not reach the hook.
    if (!open_ || failWrite)
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    written.append(bytes);
    if (onWrite)
        onWrite(bytes);
    return true;
}

std::size_t FakeSerialDevice::read(std::uint8_t* buffer, std::size_t maxSize)
{
    // Returns what is there, up to maxSize, and 0 on an empty queue; it does not wait.
    std::size_t n = 0;
    while (n < maxSize && !input_.empty()) {
        buffer[n++] = input_.front();
        input_.pop_front();
    }
    return n;
}

void FakeSerialDevice::purge(bool input, bool)
{
    if (input)
        input_.clear();
}

void FakeSerialDevice::deliver(std::string_view bytes)
{
    if (!open_)
        return;
    // Like the driver's buffer: what does not fit is dropped.
    const std::size_t room = SerialInputBufferSize - std::min(input_.size(), SerialInputBufferSize);
    input_.insert(input_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
    // As a real port: no second ready-read event while its handler runs; the bytes just wait.
    if (!onReadyRead || announcing_)
        return;
    announcing_ = true;
    onReadyRead();
    announcing_ = false;
}

void FakeSerialDevice::pull()
{
    // Just reports the loss; open_ stays true until close() is called.
    if (open_ && onLost)
        onLost();
}

}  // namespace rq
