#include "monitor/UTime.h"

#include <QShowEvent>
#include <QTime>

#include "ui_FTime.h"

namespace rq {

TFTime::TFTime(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), ui_(std::make_unique<Ui::FTime>())
{
    ctx_.FTime = this;
    ui_->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(171, 61);
    setAttribute(Qt::WA_StyledBackground, true);
}

TFTime::~TFTime()
{
    if (ctx_.FTime == this)
        ctx_.FTime = nullptr;
}

void TFTime::ShowModal()
{
    exec();
}

void TFTime::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        ctx_.guarded([this] { FormShow(); });
    QDialog::showEvent(e);
}

void TFTime::done(int result)
{
    // However the dialog is closed, the value is taken from its controls.
    ctx_.guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFTime::FormShow()
{
    dialog_.ValueDialogValue = ValueDialogValue;
    dialog_.FormShow();
    ValueDialogValue = dialog_.ValueDialogValue;
    Ui::FTime& u = *ui_;
    u.ETime->setTime(QTime(dialog_.hour, dialog_.minute, 0));
    u.CBTag->setCurrentIndex(dialog_.CBTag);
    u.SETemp->setValue(dialog_.SETemp);
}

void TFTime::FormClose()
{
    Ui::FTime& u = *ui_;
    dialog_.RBAuswahl = u.RBAuswahl->isChecked();
    // The day is the item whose name the box shows; any other typed text selects no item.
    dialog_.CBTag = u.CBTag->findText(u.CBTag->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QTime t = u.ETime->time();
    dialog_.hour = t.hour();
    dialog_.minute = t.minute();
    dialog_.SETemp = u.SETemp->value();
    dialog_.FormClose();
    ValueDialogValue = dialog_.ValueDialogValue;
}

}  // namespace rq
