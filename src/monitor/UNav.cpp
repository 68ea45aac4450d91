#include "monitor/UNav.h"

#include <QLabel>
#include <span>

#include "main/UMain.h"
#include "monitor/PlcSignals.h"
#include "platform/qt/TextCodec.h"

namespace rq {

TFNav::TFNav(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FNav"));
    setWindowTitle(QStringLiteral("FNav"));
    resize(781, 664);
    setStyleSheet(QStringLiteral("#FNav { background-color: black; }"));
    LNrSat = new QLabel(this);
    LNrSat->setObjectName(QStringLiteral("LNrSat"));
    LNrSat->setStyleSheet(QStringLiteral("color: white;"));
    LNrSat->setGeometry(8, 8, 120, 20);
    // The frame reader calls the 'Q' row only while this window has registered it.
    if (ctx_.FMain)
        ctx_.FMain->Reader().SetHandler('Q',
                                        [this](std::uint8_t, std::span<const std::uint8_t> p) { ReceiveNavData(p); });
}

TFNav::~TFNav()
{
    if (ctx_.FMain)
        ctx_.FMain->Reader().SetHandler('Q', nullptr);
}

void TFNav::ReceiveNavData(std::span<const std::uint8_t> payload)
{
    const auto nav = DecodeNavData(payload);
    if (!nav)
        return;
    FirstCoordinate = nav->first;
    SecondCoordinate = nav->second;
    LNrSat->setText(toQString(SatelliteText(nav->satellites)));
}

}  // namespace rq
