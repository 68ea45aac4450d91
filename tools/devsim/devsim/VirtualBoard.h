// A simulated board on the test stand-ins: wired to a FakeSerialDevice, timed by a VirtualClock.
// What the program writes reaches the board at the clock's next run (never inside the write),
// so the program sees the board's answers only while it processes events, as over a real line.
// A role with a line rate (the bootloader) exchanges bytes only while the port runs at that rate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "devsim/SimBoard.h"
#include "platform/fake/FakeSerialDevice.h"
#include "platform/fake/VirtualClock.h"

namespace rq::devsim {

// SimScheduler on the virtual clock.
class ClockScheduler : public SimScheduler {
public:
    explicit ClockScheduler(VirtualClock& clock) : clock_(clock) {}
    std::int64_t nowMs() const override { return clock_.nowMs(); }
    void after(std::int64_t afterMs, std::function<void()> task) override { clock_.schedule(afterMs, std::move(task)); }

private:
    VirtualClock& clock_;
};

class VirtualBoard {
public:
    // The device must outlive the board (declare the port first, the board after it).
    VirtualBoard(FakeSerialDevice& device, VirtualClock& clock, FlightControllerConfig config = {});
    ~VirtualBoard();
    VirtualBoard(const VirtualBoard&) = delete;
    VirtualBoard& operator=(const VirtualBoard&) = delete;

    SimBoard& board() { return board_; }
    FlightControllerSim& fc() { return board_.flightController(); }

    std::int64_t latencyMs = 0;  // from the program's write to the board's input
    std::string sentToPc;        // everything the board sent, in order

private:
    // A role with a line rate of its own hears and reaches the PC only at that rate.
    bool ratesMatch() const;

    FakeSerialDevice& device_;
    ClockScheduler scheduler_;
    SimBoard board_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace rq::devsim
