// The monitor window: the poll cycle, the debug values, the chart and the display mirror.
#pragma once
#include <QDialog>

#include "app/AppContext.h"

class QPushButton;

namespace rq {

class TFDebug : public QDialog {
    Q_OBJECT
public:
    explicit TFDebug(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the window modally and returns when it has closed.
    void ShowModal();

    std::uint8_t ReturnToTerminal = 0;
    QPushButton* BitBtn4 = nullptr;  // "Controller flashen && Terminal..."
    QPushButton* BitBtn5 = nullptr;  // "Exit"

public slots:
    void BitBtn4Click();
    void BitBtn5Click();

protected:
    void done(int result) override;

private:
    void FormClose();
    AppContext& ctx_;
};

}  // namespace rq
