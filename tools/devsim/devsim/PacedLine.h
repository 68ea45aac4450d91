// One direction of a serial line at a baud rate: bytes come out in order at baud / 10 bytes per second
// (8N1: ten bit times a byte), each after the ones before it. Unpaced (baud 0) they pass at once.
// Bytes are handed on about once a millisecond, and the last byte of a burst at its own time, so that
// an answer follows the request's last byte as closely as on a real line.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>

#include "devsim/SimScheduler.h"

namespace rq::devsim {

class PacedLine {
public:
    PacedLine(SimScheduler& scheduler, SimOutput sink);
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    // A new rate applies to the bytes not yet out.
    void setBaud(int baud);
    int baud() const { return baud_; }
    void send(std::string_view bytes);
    std::size_t queued() const { return queue_.size(); }

private:
    void drain();
    void scheduleDrain();
    double byteUs() const { return 10.0 * 1e6 / baud_; }
    static constexpr double DrainTickUs = 1000;

    SimScheduler& scheduler_;
    SimOutput sink_;
    int baud_ = 0;
    std::deque<char> queue_;
    double freeAtUs_ = 0;  // when the byte before the queue's head was out
    bool drainScheduled_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace rq::devsim
