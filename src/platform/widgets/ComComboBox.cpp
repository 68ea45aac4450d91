#include "platform/widgets/ComComboBox.h"

#include <QSerialPortInfo>

namespace rq {

ComComboBox::ComComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

QStringList ComComboBox::systemPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        names << info.portName();
#else
        names << info.systemLocation();
#endif
    }
    names.sort();
    return names;
}

void ComComboBox::refill(const QString& current)
{
    setPorts(systemPorts(), current);
}

void ComComboBox::setPorts(const QStringList& ports, const QString& current)
{
    {
        const QSignalBlocker block(this);
        clear();
        addItems(ports);
    }
    showPort(current);
}

void ComComboBox::showPort(const QString& name)
{
    const QSignalBlocker block(this);
    int index = name.isEmpty() ? -1 : findText(name);
    if (index < 0 && !name.isEmpty()) {
        addItem(name);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

}  // namespace rq
