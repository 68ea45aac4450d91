#include "monitor/UDebug.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "main/UMain.h"

namespace rq {

TFDebug::TFDebug(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    ctx_.FDebug = this;
    setObjectName(QStringLiteral("FDebug"));
    setWindowTitle(QStringLiteral("Debug"));
    resize(978, 756);
    auto* row = new QHBoxLayout(this);
    BitBtn4 = new QPushButton(QStringLiteral("Controller flashen && Terminal..."), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn5 = new QPushButton(QStringLiteral("Exit"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    row->addStretch();
    row->addWidget(BitBtn4);
    row->addWidget(BitBtn5);
    connect(BitBtn4, &QPushButton::clicked, this, &TFDebug::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFDebug::BitBtn5Click);
}

void TFDebug::ShowModal()
{
    ReturnToTerminal = 0;
    exec();
}

void TFDebug::BitBtn4Click()
{
    ReturnToTerminal = 1;
    close();
}

void TFDebug::BitBtn5Click() { close(); }

void TFDebug::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFDebug::FormClose()
{
    if (!ctx_.FMain)
        return;
    if (ctx_.FMain->CBCloseComportChecked())
        ctx_.FMain->DisconnectTerminal();
    if (!ReturnToTerminal)
        ctx_.FMain->close();
}

}  // namespace rq
