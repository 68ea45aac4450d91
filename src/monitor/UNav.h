// The navigation window's reply handler: while a navigation window exists, the 'Q' reply shows its
// satellite count. The program creates none, so the frame reader ignores 'Q'.
#pragma once
#include <QDialog>
#include <cstdint>
#include <span>

#include "context/AppContext.h"

class QLabel;

namespace rq {

class TFNav : public QDialog {
    Q_OBJECT
public:
    explicit TFNav(AppContext& ctx, QWidget* parent = nullptr);
    ~TFNav() override;

    // 'Q': the two coordinates in degrees and "Sat# n" in LNrSat; a payload too short for the
    // satellite count changes nothing.
    void ReceiveNavData(std::span<const std::uint8_t> payload);

    QLabel* LNrSat = nullptr;
    double FirstCoordinate = 0;
    double SecondCoordinate = 0;

private:
    AppContext& ctx_;
};

}  // namespace rq
