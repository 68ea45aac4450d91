/*
 * Parses request frames from incoming bytes, updates the simulated firmware's state and writes
 * reply frames to the output. Receive splits and parses, handle dispatches on the request letter,
 * and the Build functions and DisplayLines turn the present state into payloads. Replies then go
 * through answer, which drops muted ones, shapedFrame, which applies the checksum and stretch
 * faults, and transmit, which sends at once or through the scheduler. start and stop bump a shared
 * generation number that ends older free-text timers. Scheduled tasks also hold a weak pointer, so
 * they do nothing once the object is gone.
 */
#include "devsim/FlightControllerSim.h"

#include <algorithm>
#include <cstdio>

namespace rq::devsim {

namespace {

// Values of the 56 parameter boxes as the window's layout shows them before any set arrived.
constexpr std::array<std::uint8_t, 56> LayoutValues{
    4,   1,   4,   1,   1,   1,   4,   1,   1,   5, 200, 1,   4,   4,   1,   90, 50, 100, 0,
    10,  0,   0,   0,   0,   100, 100, 0,   250, 250, 70, 90, 60, 100, 100, 100, 100, 8, 4,
    100, 0,   0,   0,   0,   255, 0,   255, 0,   0,   100, 90, 90, 90, 0,   6,   8,   0};

// Indexed by debug channel, so the order must agree with FirstMotorChannel (14, "Motor vorne") and
// FirstControlChannel (24, "An0").
constexpr std::array<const char*, FlightControllerSim::ChannelCount> DefaultNames{
    "Nick",        "Roll",         "Gier",   "Gas",    "Gyro Nick", "Gyro Roll", "Gyro Gier",   "ACC Nick",
    "ACC Roll",    "ACC Z",        "Hoehe",  "Luftdruck", "Kompass", "Akku",     "Motor vorne", "Motor hinten",
    "Motor links", "Motor rechts", "Poti 1", "Poti 2", "Poti 3",    "Poti 4",    "GPS Sats",    "Zyklus",
    "An0",         "An1",          "An2",    "An3",    "An4",       "An5",       "An6",         "An7"};

constexpr std::array<const char*, 3> FreeTexts{"Gyro-Brain: Akku 11.8V\r\n", "Gyro-Brain: Kalibrierung OK\r\n",
                                               "Gyro-Brain: Empfang OK\r\n"};

constexpr std::size_t FirstMotorChannel = 14;
constexpr std::size_t FirstControlChannel = 24;

// Writes the low byte first, whatever the host's byte order. Going through uint16_t keeps the
// two's complement bits: -2 becomes 0xFE, 0xFF.
void PutLe16(std::uint8_t* at, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    at[0] = static_cast<std::uint8_t>(u & 0xFF);
    at[1] = static_cast<std::uint8_t>(u >> 8);
}

// Also cuts text longer than 20 characters, so a display line has a fixed length either way.
std::string Pad20(std::string s)
{
    s.resize(FlightControllerSim::DisplayLineSize, ' ');
    return s;
}

// Says whether a counted fault hits now and uses up one count. Zero is off; a negative counter is
// never changed and therefore hits each time.
bool Consume(int& counter)
{
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}

}  // namespace

FlightControllerSim::FlightControllerSim(SimScheduler& scheduler, SimOutput output, FlightControllerConfig cfg)
    : config(cfg), scheduler_(scheduler), output_(std::move(output))
{
    for (int s = 0; s <= StoredSets; ++s) {
        ParamSet& p = paramSets[s];
        const std::uint8_t channels[8] = {3, 4, 1, 2, 5, 6, 7, 8};  // Nick, Roll, Gas, Gier, Poti 1..4
        std::copy(std::begin(channels), std::end(channels), p.begin());
        std::copy(LayoutValues.begin(), LayoutValues.end(), p.begin() + 9);
        // Offset 10 of the layout values, which begin at byte 9. Set 0 gets 200 and set 5 gets
        // 150, so a test can tell from the value which set it received.
        p[9 + 10] = static_cast<std::uint8_t>(200 - 10 * s);  // sets differ in "Max. Gas"
        // Bytes the window does not show: it must send them back unchanged.
        p[67] = 0x11;
        p[68] = 0x22;
        p[69] = 0x33;
        p[70] = static_cast<std::uint8_t>(0x40 + s);
        char name[12];
        std::snprintf(name, sizeof name, s == 0 ? "Default" : "Set %d", s);
        // The name field runs from byte 71 to the end of the 83-byte set. The terminator isn't
        // copied; the bytes after the name are already zero because paramSets is
        // value-initialised.
        std::copy(name, name + std::char_traits<char>::length(name), p.begin() + 71);
    }
    for (std::size_t k = 0; k < ChannelCount; ++k)
        channelNames[k] = DefaultNames[k];
}

void FlightControllerSim::start()
{
    running_ = true;
    // Retires a timer chain left from an earlier start, so calling start twice doesn't double the
    // free text.
    ++generation_;
    if (config.bannerAtStart && !faults.silent) {
        char banner[64];
        std::snprintf(banner, sizeof banner, "\r\nRotorquadra Gyro-Brain V%u.%02u (simuliert)\r\n", config.version[0],
                      config.version[1]);
        SendText(banner);
    }
    scheduleFreeText(generation_);
}

void FlightControllerSim::stop()
{
    running_ = false;
    ++generation_;
}

// Each firing sends one text and schedules the next. The interval is read anew each round, so
// setting it to 0 or less ends the chain until the next start. The silent fault skips the text but
// keeps the chain going.
void FlightControllerSim::scheduleFreeText(unsigned generation)
{
    if (config.freeTextIntervalMs <= 0)
        return;
    std::weak_ptr<char> alive = alive_;
    scheduler_.after(config.freeTextIntervalMs, [this, alive, generation] {
        // The expiry test must come first: generation_ and running_ are members and may not be
        // read once the object is destroyed.
        if (alive.expired() || generation != generation_ || !running_)
            return;
        if (!faults.silent)
            SendText(FreeTexts[freeTextIndex_++ % FreeTexts.size()]);
        scheduleFreeText(generation);
    });
}

void FlightControllerSim::Receive(std::string_view bytes)
{
    splitter_.feed(bytes, [this](std::string_view text) {
        const auto request = ParseSimRequest(text);
        if (!request) {
            ++badRequests;
            return;
        }
        handle(*request);
    });
}

void FlightControllerSim::handle(const SimRequest& r)
{
    // Called ahead of the address and running checks, so a test also sees requests this controller
    // ignores.
    if (onRequest)
        onRequest(r);
    // The Voltrino gets the request first, with a flag for whether it was addressed to this board.
    // If it takes the request, handling ends here, except for 'R', which must still reach onReset
    // below.
    if (running_ && voltrino && voltrino->Handle(r, r.address() == config.address) && r.letter != 'R')
        return;
    if (!running_ || r.address() != config.address)
        return;
    // Faults silence the answers only; writes and motor values are still taken.
    muted_ = faults.silent || faults.ignoredRequests.find(r.letter) != std::string::npos;
    // Replies name their sender by letter: address 0 gives 'a', address 2 gives 'c'.
    const char self = static_cast<char>('a' + config.address);
    switch (r.letter) {
    case 'g': answer(self, 'G', {}); break;
    case 'v': answer(self, 'V', config.version); break;
    case 'a': {
        const std::uint8_t index = r.byte(0);
        if (index >= ChannelCount)
            break;
        std::array<std::uint8_t, ChannelNameSize> name{};
        const std::string& n = channelNames[index];
        std::copy_n(n.begin(), std::min(n.size(), name.size()), name.begin());
        // The address character carries the channel index instead of the sender: channel 10 is
        // answered with ':'. Names shorter than 16 bytes are padded with zeros, longer ones are
        // cut without a terminator.
        answer(static_cast<char>('0' + index), 'A', name);
        break;
    }
    case 'c': {
        for (std::size_t i = 0; i < controlBytes.size(); ++i)
            controlBytes[i] = r.byte(i);
        if (voltrino)
            voltrino->Advance();
        // Built before the counter moves, so the first record shows sample 0. A muted answer still
        // advances the sample.
        const auto record = BuildDebugRecord();
        ++debugSample;
        answer(self, 'D', record);
        break;
    }
    case 'h': {
        paramWindowOpen = r.byte(1) == 255;
        keyBits = r.byte(2) & 0x0F;
        static constexpr char KeyNames[] = {'l', 'r', 'u', 'o'};
        // With several keys down the highest bit wins: bits 0 and 2 give 'u'. With none down, the
        // previous key stays on the display.
        for (int k = 0; k < 4; ++k)
            if (keyBits & (1 << k))
                lastKey_ = KeyNames[k];
        const auto lines = DisplayLines();
        for (int i = 0; i < 4; ++i)
            answer(self, static_cast<char>('0' + i),
                   std::span(reinterpret_cast<const std::uint8_t*>(lines[i].data()), lines[i].size()));
        if (paramWindowOpen) {
            const auto rx = BuildRxRecord();
            ++rxSample;
            answer(self, '4', rx);
        }
        break;
    }
    case 'q': {
        std::uint8_t set = r.byte(0);
        if (set == CurrentSetRequest)
            set = currentSet;
        // Set 0 is the default set; its letter, 'K', has no reader in the program.
        if (set <= StoredSets)
            answer(self, static_cast<char>('K' + set), paramSets[set]);
        break;
    }
    case 'l':
    case 'm':
    case 'n':
    case 'o':
    case 'p':
        // 'l' to 'p' map to sets 1 to 5, so set 0 can't be overwritten. A payload under 83 bytes
        // is ignored whole; extra bytes are dropped. No reply is sent.
        if (r.payload.size() >= ParamSetSize)
            std::copy_n(r.payload.begin(), ParamSetSize, paramSets[r.letter - 'k'].begin());
        break;
    case 't':
        for (std::size_t i = 0; i < motors.size(); ++i)
            motors[i] = r.byte(i);
        break;
    case 'R':
        if (onReset)
            onReset();
        break;
    default: break;  // 'k', 'i' and the rest: the flight controller keeps quiet
    }
}

void FlightControllerSim::answer(char addressChar, char letter, std::span<const std::uint8_t> payload)
{
    // Testing muted_ before the frame is shaped keeps unanswered requests from using up the
    // counted faults.
    if (!muted_)
        transmit(shapedFrame(addressChar, letter, payload));
}

// Counts are used per frame, not per request: with corruptChecksums at 2, an 'h' spoils display
// lines '0' and '1' and leaves the rest intact. One frame can take both faults.
std::string FlightControllerSim::shapedFrame(char addressChar, char letter, std::span<const std::uint8_t> payload)
{
    ReplyShape shape;
    shape.corruptChecksum = Consume(faults.corruptChecksums);
    if (Consume(faults.stretchedReplies))
        shape.textLength = faults.stretchLength;
    return BuildSimFrame(addressChar, letter, payload, shape);
}

void FlightControllerSim::SendReply(char addressChar, char letter, std::span<const std::uint8_t> payload)
{
    if (output_)
        output_(shapedFrame(addressChar, letter, payload));
}

void FlightControllerSim::SendText(std::string_view text)
{
    if (output_)
        output_(text);
}

void FlightControllerSim::transmit(std::string bytes)
{
    if (config.replyDelayMs <= 0) {
        if (output_)
            output_(bytes);
        return;
    }
    std::weak_ptr<char> alive = alive_;
    // The frame is already built, so it shows the state and faults at request time. One that falls
    // due while the firmware is stopped is dropped.
    scheduler_.after(config.replyDelayMs, [this, alive, bytes = std::move(bytes)] {
        if (!alive.expired() && running_ && output_)
            output_(bytes);
    });
}

// Channel 0 has period 20 and height 100: phase 0 gives -100, phase 5 gives 0, phase 10 the peak
// of 100, phase 15 gives 0 again. The largest height, 1650 at channel 31, fits the 16-bit result.
std::int16_t FlightControllerSim::MovingValue(std::size_t channel, std::uint32_t sample)
{
    // A triangle per channel, each with its own period and height.
    const std::int64_t period = 20 + 4 * static_cast<std::int64_t>(channel);
    const std::int64_t height = 100 + 50 * static_cast<std::int64_t>(channel);
    const std::int64_t phase = (sample + 3 * channel) % period;
    const std::int64_t v = phase < period / 2 ? -height + 4 * height * phase / period
                                               : 3 * height - 4 * height * phase / period;
    return static_cast<std::int16_t>(v);
}

// Two header bytes, then 32 little-endian values, 66 bytes in all. Fixed values replace moving,
// motor and control channels alike. For the control channels a byte of 0xF6 reads as -10 in An0
// but as 246 in An3.
std::array<std::uint8_t, FlightControllerSim::DebugRecordSize> FlightControllerSim::BuildDebugRecord() const
{
    std::array<std::uint8_t, DebugRecordSize> rec{};
    rec[0] = 0;                // program status
    rec[1] = controlBytes[0];  // digital byte: the switches of the last 'c'
    for (std::size_t k = 0; k < ChannelCount; ++k) {
        std::int16_t v;
        if (fixedDebugValues)
            v = (*fixedDebugValues)[k];
        else if (k >= FirstControlChannel)
            // An0..An2 are signed sliders, An3..An7 unsigned values (bytes 3..10 of 'c').
            v = k < FirstControlChannel + 3 ? static_cast<std::int8_t>(controlBytes[3 + k - FirstControlChannel])
                                            : controlBytes[3 + k - FirstControlChannel];
        else if (k >= FirstMotorChannel && k < FirstMotorChannel + 4)
            v = motors[k - FirstMotorChannel];
        else
            v = MovingValue(k, debugSample);
        PutLe16(rec.data() + 2 + 2 * k, v);
    }
    // Runs last, after the ordinary channel values are in place.
    if (voltrino)
        voltrino->Fill(rec);
    return rec;
}

std::array<std::uint8_t, FlightControllerSim::RxRecordSize> FlightControllerSim::BuildRxRecord() const
{
    std::array<std::uint8_t, RxRecordSize> rec{};
    for (std::size_t k = 0; k < RxChannelCount; ++k) {
        // Dividing by the channel's own height scales each triangle to -127..127: channel 2 peaks
        // at 200, and 200 * 127 / 200 is 127. Fixed values are passed on unscaled.
        const std::int16_t v = fixedRxChannels ? (*fixedRxChannels)[k]
                                               : static_cast<std::int16_t>(MovingValue(k, rxSample) * 127 /
                                                                           (100 + 50 * static_cast<int>(k)));
        PutLe16(rec.data() + 2 + 2 * k, v);
    }
    return rec;
}

std::array<std::string, 4> FlightControllerSim::DisplayLines() const
{
    char buf[32];
    std::array<std::string, 4> lines;
    std::snprintf(buf, sizeof buf, "Gyro-Brain V%u.%02u", config.version[0], config.version[1]);
    lines[0] = Pad20(buf);
    lines[1] = Pad20("Akku 11.8V Temp 23\xDF");  // 0xDF: the display's degree sign
    // Shows "-" until a first key has been pressed.
    const char* key = lastKey_ == 'l' ? "links" : lastKey_ == 'r' ? "rechts" : lastKey_ == 'u' ? "runter"
                                                : lastKey_ == 'o' ? "hoch"  : "-";
    std::snprintf(buf, sizeof buf, "Taste: %s", key);
    lines[2] = Pad20(buf);
    std::snprintf(buf, sizeof buf, "Set %u  H\xEFhe 0m", static_cast<unsigned>(currentSet));  // 0xEF: o umlaut
    lines[3] = Pad20(buf);
    return lines;
}

}  // namespace rq::devsim
