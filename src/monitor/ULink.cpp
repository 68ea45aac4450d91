#include "monitor/ULink.h"

namespace rq {

TFLink::TFLink(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    ctx_.FLink = this;
    setObjectName(QStringLiteral("FLink"));
    setWindowTitle(QString::fromUtf8("Voltrino-Kan\xC3\xA4le"));
}

void TFLink::ClearChannelLists()
{
    StrListDIG.clear();
    StrListAN.clear();
}

}  // namespace rq
