/*
 * Builds a column of check boxes from a list of texts and addresses them by index. setItems()
 * rebuilds the whole column, so pointers obtained earlier from item() are invalid afterwards. The
 * index accessors go through item(), which makes an index out of range harmless: it reads as
 * unchecked and is ignored when set.
 */
#include "platform/widgets/CheckGroup.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace rq {

CheckGroup::CheckGroup(QWidget* parent) : QGroupBox(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(2);
}

QStringList CheckGroup::items() const
{
    QStringList list;
    for (const QCheckBox* b : boxes_)
        list << b->text();
    return list;
}

void CheckGroup::setItems(const QStringList& items)
{
    for (QCheckBox* b : boxes_)
        delete b;
    boxes_.clear();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Deleting the boxes already took their entries out of the layout; this removes what remains,
    // such as the stretch of the previous fill.
    while (QLayoutItem* rest = column->takeAt(0))
        delete rest;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QCheckBox(items[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        column->addWidget(b);
        // clicked, unlike toggled, is not emitted by setChecked(), so setItemChecked() causes no
        // itemClicked().
        connect(b, &QCheckBox::clicked, this, [this, i] { emit itemClicked(i); });
        boxes_.push_back(b);
    }
    column->addStretch();
}

QCheckBox* CheckGroup::item(int i) const
{
    return i >= 0 && i < count() ? boxes_[static_cast<std::size_t>(i)] : nullptr;
}

bool CheckGroup::isItemChecked(int i) const
{
    const QCheckBox* b = item(i);
    return b && b->isChecked();
}

void CheckGroup::setItemChecked(int i, bool checked)
{
    if (QCheckBox* b = item(i))
        b->setChecked(checked);
}

} // namespace rq
