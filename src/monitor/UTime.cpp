/*
 * Builds a bare dialog that stores its own pointer in the context's FTime.
 */
#include "monitor/UTime.h"

namespace rq {

TFTime::TFTime(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    ctx_.FTime = this;
    setObjectName(QStringLiteral("FTime"));
    setWindowTitle(QString::fromUtf8("Werte"));
}

}  // namespace rq
