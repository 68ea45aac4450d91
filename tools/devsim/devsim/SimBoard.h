// One simulated board on the serial line: routes received bytes to the role that runs on it,
// its firmware (the flight controller) or, after a reset frame 'R', its bootloader.
#pragma once
#include <memory>
#include <string_view>

#include "devsim/FlightControllerSim.h"
#include "devsim/SimRole.h"
#include "devsim/SimScheduler.h"

namespace rq::devsim {

class SimBoard {
public:
    // output: where the board's bytes go. The firmware starts at once.
    SimBoard(SimScheduler& scheduler, SimOutput output, FlightControllerConfig config = {});
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    void Receive(std::string_view bytes);

    FlightControllerSim& flightController() { return firmware_; }
    // The role entered on 'R'. Without one, the firmware ignores 'R'. Build it with scheduler()
    // and output() so that it shares the board's time and line.
    void setBootloader(std::unique_ptr<SimRole> bootloader) { bootloader_ = std::move(bootloader); }
    SimRole* bootloader() { return bootloader_.get(); }
    void enterBootloader();
    void enterFirmware();
    // The bootloader's exit: back to the firmware, after the block being received.
    void leaveBootloader();
    bool inBootloader() const { return active_ != &firmware_; }

    // The running role's line rate; 0: any.
    int lineBaud() const { return active_->lineBaud(); }

    SimScheduler& scheduler() { return scheduler_; }
    // Sends bytes to the PC through the board's line.
    void output(std::string_view bytes);

private:
    SimScheduler& scheduler_;
    SimOutput output_;
    FlightControllerSim firmware_;
    std::unique_ptr<SimRole> bootloader_;
    SimRole* active_;
    bool resetPending_ = false;
    bool exitPending_ = false;
    bool receiving_ = false;
};

}  // namespace rq::devsim
