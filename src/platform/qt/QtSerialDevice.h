// SerialDevice on QSerialPort: any system port name or device path.
#pragma once
#include <QObject>
#include <QSerialPort>

#include "platform/SerialDevice.h"

namespace rq {

// QObject comes first among the bases because moc requires it there when a class inherits from
// several.
class QtSerialDevice : public QObject, public SerialDevice {
    Q_OBJECT
public:
    explicit QtSerialDevice(QObject* parent = nullptr);
    bool open(const std::string& name, int baudRate, std::string& error) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    bool setBaudRate(int baudRate) override;
    bool write(const std::uint8_t* data, std::size_t size) override;
    std::size_t bytesAvailable() const override;
    std::size_t read(std::uint8_t* buffer, std::size_t maxSize) override;
    void purge(bool input, bool output) override;

private:
    void handleReadyRead();
    void handleError(QSerialPort::SerialPortError error);

    // Held by value, so the port is destroyed together with this device, and isOpen() asks it
    // directly instead of keeping a separate flag that could go stale.
    QSerialPort port_;
    bool writing_ = false;
    bool readDuringWrite_ = false;
};

}  // namespace rq
