/*
 * Queues bytes in send() and lets them out through a chain of timer tasks: scheduleDrain() books
 * one task at a time, and drain() passes on what is due, then books the next. freeAtUs_ carries
 * the line's time, moved on by one byte time per byte. Without a rate, send() calls the sink
 * directly.
 */
#include "devsim/PacedLine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rq::devsim {

PacedLine::PacedLine(SimScheduler& scheduler, SimOutput sink) : scheduler_(scheduler), sink_(std::move(sink)) {}

void PacedLine::setBaud(int baud)
{
    if (baud == baud_)
        return;
    baud_ = baud;
    // Turning pacing off empties the queue at once, since drain() does nothing at rate 0 and later
    // bytes would overtake these.
    if (baud_ <= 0 && !queue_.empty()) {
        const std::string rest(queue_.begin(), queue_.end());
        queue_.clear();
        sink_(rest);
    }
}

void PacedLine::send(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (baud_ <= 0) {
        sink_(bytes);
        return;
    }
    const double nowUs = double(scheduler_.nowUs());
    if (queue_.empty())
        freeAtUs_ = std::max(freeAtUs_, nowUs);  // an idle line starts with this byte
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
    scheduleDrain();
}

void PacedLine::scheduleDrain()
{
    if (drainScheduled_ || queue_.empty())
        return;
    const double nowUs = double(scheduler_.nowUs());
    const double headUs = freeAtUs_ + byteUs();                                       // the next byte is out
    const double tailUs = freeAtUs_ + byteUs() * static_cast<double>(queue_.size());  // the last one is out
    // On an idle line at 9600 baud the first byte's 1042 us outlast the tick; at 115200 (about 87
    // us) a long queue leaves about 11 bytes per tick.
    const double atUs = std::max(headUs, std::min(tailUs, nowUs + DrainTickUs));
    drainScheduled_ = true;
    std::weak_ptr<char> alive = alive_;
    scheduler_.afterUs(std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(atUs - nowUs))), [this, alive] {
        if (alive.expired())
            return;
        drainScheduled_ = false;
        drain();
    });
}

void PacedLine::drain()
{
    if (baud_ <= 0)
        return;
    const double nowUs = double(scheduler_.nowUs());
    std::string out;
    while (!queue_.empty() && freeAtUs_ + byteUs() <= nowUs) {
        freeAtUs_ += byteUs();
        out += queue_.front();
        queue_.pop_front();
    }
    if (!out.empty())
        sink_(out);
    scheduleDrain();
}

}  // namespace rq::devsim
