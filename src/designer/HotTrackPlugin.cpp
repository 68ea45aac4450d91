#include "designer/HotTrackPlugin.h"

#include "main/XBitBtn.h"
#include "main/XPanel.h"

namespace rq {

QString HotTrackWidget::group() const
{
    return QStringLiteral("EXTRA");
}

QString HotTrackWidget::domXml() const
{
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
        .arg(d_.className, d_.objectName);
}

HotTrackPlugin::HotTrackPlugin(QObject* parent) : QObject(parent)
{
    widgets_.append(new HotTrackWidget(
        {QStringLiteral("rq::TXBitBtn"), QStringLiteral("main/XBitBtn.h"), QStringLiteral("xBitBtn"),
         QStringLiteral("Button that shows its hot font while the mouse is over it"), false,
         [](QWidget* parent) -> QWidget* {
             auto* b = new TXBitBtn(parent);
             b->setText(QStringLiteral("XBitBtn"));
             return b;
         }},
        this));
    widgets_.append(new HotTrackWidget(
        {QStringLiteral("rq::TXPanel"), QStringLiteral("main/XPanel.h"), QStringLiteral("xPanel"),
         QStringLiteral("Panel that shows its hot background while the mouse is over it"), true,
         [](QWidget* parent) -> QWidget* { return new TXPanel(parent); }},
        this));
}

}  // namespace rq
