// A captioned group of check boxes, one per item, in a column; item i is checked or not.
#pragma once
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QCheckBox;

namespace rq {

class CheckGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
public:
    explicit CheckGroup(QWidget* parent = nullptr);

    QStringList items() const;
    // Replaces the items; every new item starts unchecked. The check boxes are named "item0", "item1", ...
    void setItems(const QStringList& items);
    int count() const { return static_cast<int>(boxes_.size()); }
    QCheckBox* item(int i) const;
    bool isItemChecked(int i) const;
    void setItemChecked(int i, bool checked);

signals:
    // The user changed item i.
    void itemClicked(int i);

private:
    std::vector<QCheckBox*> boxes_;
};

} // namespace rq
