/*
 * Offers serial port names for selection, sorted as text, so COM10 comes before COM2. refill()
 * feeds the system's list into setPorts(), which does the filling and selecting.
 */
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
    // Refilling would otherwise report index changes that no user made.
    const QSignalBlocker block(this);
    clear();
    addItems(ports);
    if (!current.isEmpty() && findText(current) < 0)
        addItem(current);
    // With COM1 and COM3 listed and COM7 as current, COM7 is added and index 2 selected.
    setCurrentIndex(findText(current));
}

}  // namespace rq
