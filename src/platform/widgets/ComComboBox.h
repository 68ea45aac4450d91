// The port selector, bound to the port's name: the system's serial ports, plus the port's own
// name when the system does not list it (pseudo-terminals, by-id paths, an adapter plugged in later).
#pragma once
#include <QComboBox>

namespace rq {

class ComComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComComboBox(QWidget* parent = nullptr);
    // Fills the list from the system and shows current.
    void refill(const QString& current);
    // Lets tests and platforms without enumeration supply the list.
    void setPorts(const QStringList& ports, const QString& current);
    // Shows the port of that name, adding it as an entry when the list lacks it; an empty name shows
    // none. Raises no change signal: the port has that name already.
    void showPort(const QString& name);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    static QStringList systemPorts();

private:
    int tag_ = 0;
};

}  // namespace rq
