#include "platform/qt/QtSerialDevice.h"

#include <QMetaObject>

namespace rq {

namespace {
// Write time-out: 500 ms plus 1 ms per byte.
constexpr int kWriteTimeoutBaseMs = 500;
}  // namespace

QtSerialDevice::QtSerialDevice(QObject* parent) : QObject(parent)
{
    // Beyond the driver's input buffer Qt stops reading; the rest stays with the system.
    port_.setReadBufferSize(static_cast<qint64>(SerialInputBufferSize));
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialDevice::handleReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialDevice::handleError);
}

bool QtSerialDevice::open(const std::string& name, int baudRate, std::string& error)
{
    port_.setPortName(QString::fromStdString(name));
    port_.setBaudRate(baudRate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        // Must be read before clearError, which resets the reason.
        error = port_.errorString().toStdString();
        port_.clearError();
        return false;
    }
    // Held inactive; a pseudo-terminal refuses these ioctls, which is not a failed open.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    // Drops an error left by the two calls above, so that it is not taken for a fault of a later
    // write.
    port_.clearError();
    return true;
}

void QtSerialDevice::close()
{
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialDevice::setBaudRate(int baudRate)
{
    return port_.setBaudRate(baudRate);
}

bool QtSerialDevice::write(const std::uint8_t* data, std::size_t size)
{
    if (!port_.isOpen())
        return false;
    // Received data is not handed on while the write runs; it follows right after.
    writing_ = true;
    const qint64 n = port_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    bool ok = n == static_cast<qint64>(size);
    if (ok) {
        while (port_.bytesToWrite() > 0) {
            // The limit holds for each wait, not for the whole write: 100 bytes allow 500 + 100 =
            // 600 ms, and the next round starts afresh.
            if (!port_.waitForBytesWritten(kWriteTimeoutBaseMs + static_cast<int>(size))) {
                // A time-out is not a failure; a device error is.
                ok = port_.error() == QSerialPort::TimeoutError || port_.error() == QSerialPort::NoError;
                // After a time-out the rest is still in Qt's buffer, so a result of true does not
                // prove that every byte is out.
                port_.clearError();
                break;
            }
        }
    }
    writing_ = false;
    if (readDuringWrite_) {
        readDuringWrite_ = false;
        // Several signals held back become one notice. It is queued so that the owner's handler
        // does not run inside its own write call.
        QMetaObject::invokeMethod(this, &QtSerialDevice::handleReadyRead, Qt::QueuedConnection);
    }
    return ok && port_.isOpen();
}

std::size_t QtSerialDevice::bytesAvailable() const
{
    return port_.isOpen() ? static_cast<std::size_t>(port_.bytesAvailable()) : 0;
}

std::size_t QtSerialDevice::read(std::uint8_t* buffer, std::size_t maxSize)
{
    if (!port_.isOpen())
        return 0;
    const qint64 n = port_.read(reinterpret_cast<char*>(buffer), static_cast<qint64>(maxSize));
    // A read error (-1) looks the same to the caller as no data: 0.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void QtSerialDevice::purge(bool input, bool output)
{
    if (!port_.isOpen())
        return;
    if (input && output)
        port_.clear(QSerialPort::AllDirections);
    else if (input)
        port_.clear(QSerialPort::Input);
    else if (output)
        port_.clear(QSerialPort::Output);
    if (input)
        port_.readAll();  // also what Qt already buffered
}

void QtSerialDevice::handleReadyRead()
{
    if (writing_) {
        readDuringWrite_ = true;
        return;
    }
    // Checked again because a queued notice may come after the data was read or purged, or the
    // port closed.
    if (onReadyRead && port_.isOpen() && port_.bytesAvailable() > 0)
        onReadyRead();
}

void QtSerialDevice::handleError(QSerialPort::SerialPortError error)
{
    // Other errors, such as a time-out, leave the port open.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
        // The device went away (adapter pulled, simulator ended): close outside the signal.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // With onLost set, closing is left to the owner. If the owner closes the port
                // there, a second queued error finds it closed and does not report the loss again.
                if (port_.isOpen() && onLost)
                    onLost();
                else
                    close();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace rq
