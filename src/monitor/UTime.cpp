#include "monitor/UTime.h"

#include <QLineEdit>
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
    // A day counts only when chosen from the list (popup, arrow keys, wheel); text typed into the
    // box selects no day, even a day's own name: neither Return nor leaving the box picks the
    // item that matches the text (the combo box's own match on editing finished is cut off).
    ui_->CBTag->setDuplicatesEnabled(true);
    ui_->CBTag->setCompleter(nullptr);
    disconnect(ui_->CBTag->lineEdit(), SIGNAL(editingFinished()), ui_->CBTag, nullptr);
    connect(ui_->CBTag->lineEdit(), &QLineEdit::textEdited, this, [this] { dayTyped_ = true; });
    connect(ui_->CBTag, &QComboBox::activated, this, [this] { dayTyped_ = false; });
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
    dayTyped_ = false;
    u.SETemp->setValue(dialog_.SETemp);
}

void TFTime::FormClose()
{
    Ui::FTime& u = *ui_;
    dialog_.RBAuswahl = u.RBAuswahl->isChecked();
    dialog_.CBTag = dayTyped_ ? -1 : u.CBTag->currentIndex();
    const QTime t = u.ETime->time();
    dialog_.hour = t.hour();
    dialog_.minute = t.minute();
    dialog_.SETemp = u.SETemp->value();
    dialog_.FormClose();
    ValueDialogValue = dialog_.ValueDialogValue;
}

}  // namespace rq
