/*
 * Passes received bytes to the role active_ points at and switches between firmware and
 * bootloader. A switch asked for while a block is being handled is only noted in a flag and
 * carried out once the role's Receive() has returned, so no role is stopped inside its own call.
 * The old role stops before the new one starts.
 */
#include "devsim/SimBoard.h"

namespace rq::devsim {

SimBoard::SimBoard(SimScheduler& scheduler, SimOutput output, FlightControllerConfig config)
    : scheduler_(scheduler), output_(std::move(output)),
      firmware_(scheduler, [this](std::string_view bytes) { this->output(bytes); }, config), active_(&firmware_)
{
    firmware_.onReset = [this] {
        if (!bootloader_)
            return;
        // The rest of the block that carried 'R' is lost in the reset, as on a real board.
        if (receiving_)
            resetPending_ = true;
        else
            enterBootloader();
    };
    firmware_.start();
}

void SimBoard::output(std::string_view bytes)
{
    if (output_)
        output_(bytes);
}

void SimBoard::Receive(std::string_view bytes)
{
    receiving_ = true;
    active_->Receive(bytes);
    receiving_ = false;
    if (resetPending_) {
        resetPending_ = false;
        enterBootloader();
    }
    if (exitPending_) {
        exitPending_ = false;
        enterFirmware();
    }
}

void SimBoard::leaveBootloader()
{
    if (receiving_)
        exitPending_ = true;
    else
        enterFirmware();
}

void SimBoard::enterBootloader()
{
    // Asking for the role that already runs changes nothing, so it is not restarted.
    if (!bootloader_ || active_ == bootloader_.get())
        return;
    active_->stop();
    active_ = bootloader_.get();
    active_->start();
}

void SimBoard::enterFirmware()
{
    if (active_ == &firmware_)
        return;
    active_->stop();
    active_ = &firmware_;
    active_->start();
}

}  // namespace rq::devsim
