// The value dialog "Zeiteinstellung": edits a debug input's value as weekday and time or as a temperature.
#pragma once
#include <QDialog>
#include <cstdint>
#include <memory>

#include "context/AppContext.h"
#include "monitor/PlcControl.h"

namespace Ui {
class FTime;
}

namespace rq {

class TFTime : public QDialog {
    Q_OBJECT
public:
    explicit TFTime(AppContext& ctx, QWidget* parent = nullptr);
    ~TFTime() override;

    Ui::FTime& ui() { return *ui_; }
    // The value being edited: the caller sets it before ShowModal and reads it afterwards.
    std::uint16_t ValueDialogValue = 0;
    void ShowModal();

    void FormShow();
    void FormClose();
    void FormClick() {}

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    AppContext& ctx_;
    std::unique_ptr<Ui::FTime> ui_;
    ValueDialog dialog_;
    bool dayTyped_ = false;  // the day box's text was typed since the last choice from its list
};

}  // namespace rq
