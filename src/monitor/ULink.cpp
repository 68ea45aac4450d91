#include "monitor/ULink.h"

#include <QComboBox>
#include <QShowEvent>
#include <QWindow>

#include "main/UMain.h"
#include "platform/qt/TextCodec.h"
#include "ui_FLink.h"

namespace rq {

TFLink::TFLink(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), ui_(std::make_unique<Ui::FLink>())
{
    ctx_.FLink = this;
    ui_->setupUi(this);
    // A single border with the system menu only, at the screen's top left corner.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(331, 381);
    move(0, 0);
    connect(ui_->CBAdresseDIG, qOverload<int>(&QComboBox::activated), this,
            [this] { ctx_.guarded([this] { CBAdresseDIGClick(); }); });
    connect(ui_->CBAdresseAN, qOverload<int>(&QComboBox::activated), this,
            [this] { ctx_.guarded([this] { CBAdresseANClick(); }); });
}

TFLink::~TFLink()
{
    if (ctx_.FLink == this)
        ctx_.FLink = nullptr;
}

void TFLink::ClearChannelLists()
{
    StrListDIG.clear();
    StrListAN.clear();
}

void TFLink::ShowBeside(QWidget* owner)
{
    // The viewer belongs to the main window; as a transient of the owner's window it takes input
    // while the owner runs modally.
    winId();
    if (owner && owner->window()->windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
}

void TFLink::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        ctx_.guarded([this] { FormActivate(); });
    QDialog::showEvent(e);
}

void TFLink::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ctx_.guarded([this] { FormActivate(); });
    QDialog::changeEvent(e);
}

void TFLink::FormActivate()
{
    auto fill = [](QComboBox* list, const std::vector<std::string>& lines) {
        list->clear();
        for (const std::string& line : lines)
            list->addItem(toQString(line));
    };
    fill(ui_->CBAdresseDIG, StrListDIG);
    fill(ui_->CBAdresseAN, StrListAN);
}

const LinkChannelTable& TFLink::table() const
{
    static const LinkChannelTable empty; // read while no main window owns the table
    return ctx_.FMain ? ctx_.FMain->LinkChannels : empty;
}

void TFLink::CBAdresseDIGClick()
{
    ShowDigitalChannel();
}

void TFLink::CBAdresseANClick()
{
    ShowAnalogChannel();
}

void TFLink::ShowDigitalChannel()
{
    showChannel(*ui_->CBAdresseDIG, &LinkViewer::ShowDigitalChannel);
}

void TFLink::ShowAnalogChannel()
{
    showChannel(*ui_->CBAdresseAN, &LinkViewer::ShowAnalogChannel);
}

void TFLink::showChannel(QComboBox& list, bool (LinkViewer::*show)(const LinkChannelTable&, std::string_view))
{
    // A line that is no number is the platform's conversion error; the labels keep their texts.
    const std::string line = fromQString(list.currentText());
    const bool ok = (viewer_.*show)(table(), line);
    showViewer();
    if (!ok)
        ctx_.showException(LinkViewer::ConversionError(line));
}

void TFLink::showViewer()
{
    Ui::FLink& u = *ui_;
    u.LDigital->setText(toQString(viewer_.LDigital));
    u.LSenderDIG->setText(toQString(viewer_.LSenderDIG));
    u.LAN0->setText(toQString(viewer_.LAN0));
    u.LAN1->setText(toQString(viewer_.LAN1));
    u.LSenderAN->setText(toQString(viewer_.LSenderAN));
    // The activity marks are repainted at once, as the click handler runs.
    u.LRxDatenDIG->setText(QString(QChar::fromLatin1(viewer_.LRxDatenDIG)));
    u.LRxDatenDIG->repaint();
    u.LRxDatenAN->setText(QString(QChar::fromLatin1(viewer_.LRxDatenAN)));
    u.LRxDatenAN->repaint();
}

}  // namespace rq
