#include "versions/UUpdate.h"

namespace rq {

TFUpdate::TFUpdate(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    ctx_.FUpdate = this;
    setObjectName(QStringLiteral("FUpdate"));
    setWindowTitle(QString::fromUtf8("Online Versions"));
}

}  // namespace rq
