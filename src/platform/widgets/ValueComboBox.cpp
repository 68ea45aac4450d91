/*
 * Switches an editable combo box between its normal look and a bare edit field. In simple mode
 * paintEvent draws just a line edit frame, showPopup does nothing, and placeEditor stretches the
 * editor over the area of the button.
 */
#include "platform/widgets/ValueComboBox.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QStyleOptionFrame>
#include <QStylePainter>

namespace rq {

ValueComboBox::ValueComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Needs the line edit that setEditable created; without a completer, typed text is not
    // completed from the list.
    setCompleter(nullptr);
}

void ValueComboBox::setSimple(bool simple)
{
    if (simple == simple_)
        return;
    simple_ = simple;
    if (simple_) {
        // A list still open would otherwise stay on screen, as showPopup blocks only later
        // openings.
        hidePopup();
        placeEditor();
    } else {
        // Let the combo box place its editor beside the button again.
        QResizeEvent again(size(), size());
        QComboBox::resizeEvent(&again);
    }
    update();
}

void ValueComboBox::showPopup()
{
    if (!simple_)
        QComboBox::showPopup();
}

void ValueComboBox::paintEvent(QPaintEvent* event)
{
    if (!simple_) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    p.drawPrimitive(QStyle::PE_PanelLineEdit, frame);
}

void ValueComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // Must follow the base class, whose own layout leaves room for the button.
    placeEditor();
}

void ValueComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    placeEditor();
}

void ValueComboBox::placeEditor()
{
    if (!simple_ || !lineEdit())
        return;
    // One pixel more than the frame, so the editor does not cover it.
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 1;
    lineEdit()->setGeometry(rect().adjusted(fw, fw, -fw, -fw));
}

} // namespace rq
