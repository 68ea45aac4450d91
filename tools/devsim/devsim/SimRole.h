// What runs on a simulated board: its firmware or its bootloader.
#pragma once
#include <string_view>

namespace rq::devsim {

class SimRole {
public:
    virtual ~SimRole() = default;
    // Bytes from the PC, in any chunking.
    virtual void Receive(std::string_view bytes) = 0;
    // The role starts running (power-up or reset into it) and stops (reset away from it).
    virtual void start() {}
    virtual void stop() {}
    // The baud rate the role's line runs at; 0: whatever rate the PC uses.
    virtual int lineBaud() const { return 0; }
};

}  // namespace rq::devsim
