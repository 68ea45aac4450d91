#include "devsim/VirtualBoard.h"

namespace rq::devsim {

VirtualBoard::VirtualBoard(FakeSerialDevice& device, VirtualClock& clock, FlightControllerConfig config)
    : device_(device), scheduler_(clock),
      board_(scheduler_,
             [this](std::string_view bytes) {
                 sentToPc.append(bytes);
                 if (ratesMatch())
                     device_.deliver(bytes);  // dropped while the port is closed
             },
             config)
{
    device_.onWrite = [this, &clock](std::string_view bytes) {
        if (!ratesMatch())
            return;  // at another baud rate the bytes arrive as noise, which the board ignores
        std::weak_ptr<char> alive = alive_;
        clock.schedule(latencyMs, [this, alive, copy = std::string(bytes)] {
            if (!alive.expired())
                board_.Receive(copy);
        });
    };
}

bool VirtualBoard::ratesMatch() const
{
    const int line = board_.lineBaud();
    return line == 0 || line == device_.baudRate;
}

VirtualBoard::~VirtualBoard() { device_.onWrite = nullptr; }

}  // namespace rq::devsim
