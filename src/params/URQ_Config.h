// The parameter window: one parameter set of the flight controller on its pages, read from and
// written to the controller, kept in parameter files.
#pragma once
#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "context/AppContext.h"
#include "params/ParamControls.h"
#include "params/ParamSetRecord.h"

class QTimer;

namespace Ui {
class FRQ_Config;
}

namespace rq {

class ArrowIndicator;
class UserLed;
class ValueComboBox;

class TFRQ_Config : public QDialog {
    Q_OBJECT
public:
    explicit TFRQ_Config(AppContext& ctx, QWidget* parent = nullptr);
    ~TFRQ_Config() override;

    Ui::FRQ_Config& ui() { return *ui_; }
    // The 56 value boxes in the order of ParamControlTable.
    ValueComboBox* box(std::size_t entry) const { return boxes_[entry]; }
    // The set the window holds (ParamSetRecord).
    const ParamSetRecord& record() const { return record_; }
    QTimer* Timer1 = nullptr; // the read time-out

    // Frame dispatch: "4" and "L".."P" (set = letter - "K"), with the bytes the frame decoded.
    void ReceiveRxChannels(std::span<const std::uint8_t> payload);
    void ReceiveParamSet(std::span<const std::uint8_t> payload);
    void ParamSetArrived(int set, std::span<const std::uint8_t> payload);

    // The controls as values and back; every handler goes through these two.
    ParamControlValues readControls() const;
    void writeControls(const ParamControlValues& values);

public slots:
    void RQ_ReadParamClick();
    void RQ_WriteParamClick();
    void Timer1Timer();
    void BParamSaveClick();
    void BParamLoadClick();
    void CB_J16_BitmaskChange();
    void CB_J17_BitmaskChange();
    void TabSheet13Show();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildValueBoxes();
    void FormShow();
    void FormClose();
    void CheckDependentFlags();
    void LoopUpClick(ArrowIndicator* arrow);
    void ledClick(BitmaskRow row, int bit);
    void bitmaskChange(BitmaskRow row);
    void send(std::uint8_t command, unsigned length, const std::uint8_t* data);
    // The monitor's poll timer and bus address.
    void setMonitorPoll(bool on);
    std::uint8_t monitorAddress() const;

    ValueBox boxValue(std::size_t entry) const;
    void setBoxValue(std::size_t entry, const ValueBox& value);

    AppContext& ctx_;
    std::unique_ptr<Ui::FRQ_Config> ui_;
    ParamSetRecord record_;
    std::array<ValueComboBox*, ParamControlTable::Count> boxes_{};
    std::array<ArrowIndicator*, 4> loops_{};
    std::array<UserLed*, 8> j16_{}; // bit 0..7
    std::array<UserLed*, 8> j17_{};
    bool writing_ = false; // controls are being set from values: no change handlers
    // Per value box: the user entered it (mouse, Tab, shortcut) or edited its text since it got the
    // focus, so leaving it runs the exit rule.
    std::array<bool, ParamControlTable::Count> enteredByUser_{};
};

} // namespace rq
