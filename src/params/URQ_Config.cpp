#include "params/URQ_Config.h"

namespace rq {

TFRQ_Config::TFRQ_Config(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    ctx_.FRQ_Config = this;
    setObjectName(QStringLiteral("FRQ_Config"));
    setWindowTitle(QString::fromUtf8("Rotorquadra Parametereinstellungen"));
}

}  // namespace rq
