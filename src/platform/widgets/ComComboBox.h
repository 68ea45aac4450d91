// The port selector: the system's serial ports, plus the stored name when the system
// does not list it (pseudo-terminals, by-id paths).
#pragma once
#include <QComboBox>

namespace rq {

class ComComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComComboBox(QWidget* parent = nullptr);
    // Fills the list from the system and selects current (adding it when not listed).
    void refill(const QString& current);
    // Lets tests and platforms without enumeration supply the list.
    void setPorts(const QStringList& ports, const QString& current);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    static QStringList systemPorts();

private:
    int tag_ = 0;
};

}  // namespace rq
