#include "devsim/VirtualBoard.h"

namespace rq::devsim {

VirtualBoard::VirtualBoard(FakeSerialDevice& device, VirtualClock& clock, FlightControllerConfig config)
    : device_(device), scheduler_(clock),
      board_(scheduler_,
             [this](std::string_view bytes) {
                 sentToPc.append(bytes);
                 device_.deliver(bytes);  // dropped while the port is closed
             },
             config)
{
    device_.onWrite = [this, &clock](std::string_view bytes) {
        std::weak_ptr<char> alive = alive_;
        clock.schedule(latencyMs, [this, alive, copy = std::string(bytes)] {
            if (!alive.expired())
                board_.Receive(copy);
        });
    };
}

VirtualBoard::~VirtualBoard() { device_.onWrite = nullptr; }

}  // namespace rq::devsim
