// The monitor's poll tick walked over many ticks without a window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "monitor/MonitorReplies.h"
#include "monitor/PollCycle.h"

namespace rq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the command letters of one tick in sending order, so a test can compare a whole tick with
// a short string.
std::string Letters(const TickResult& r)
{
    std::string s;
    for (const auto& f : r.frames)
        s += static_cast<char>(f.command);
    return s;
}

// Gives the first frame with this command, or null if the tick sent none. The pointer leads into
// r.frames, so the result has to outlive it.
const MonitorRequest* Find(const TickResult& r, char command)
{
    for (const auto& f : r.frames)
        if (f.command == static_cast<std::uint8_t>(command))
            return &f;
    return nullptr;
}

// A monitor that is connected and past the version and name requests, so only the periodic requests go out.
PollCycle Connected()
{
    PollCycle poll;
    // The acknowledge is what sets the link up. The two flags below then silence the 'v' and 'a'
    // requests, which would otherwise appear on even ticks.
    poll.ReceiveDebugAck();
    poll.VersionKnown = true;
    poll.NamesWanted = false;
    return poll;
}

// Ticks at which each letter went out, over count timer ticks.
std::map<char, std::vector<std::uint32_t>> Walk(PollCycle& poll, int count, bool keepLink = true)
{
    std::map<char, std::vector<std::uint32_t>> sent;
    for (int i = 0; i < count; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        // The count is read after the click, so it is the number of the tick that sent these
        // frames.
        for (const auto& f : r.frames)
            sent[static_cast<char>(f.command)].push_back(poll.PollTickCount);
        // Without this a long walk would lose the link on its 61st even tick and go back to
        // sending 'g'.
        if (keepLink)
            poll.KeepLinkAlive();
    }
    return sent;
}

// Every gap between successive ticks, in ms; empty when fewer than two.
std::vector<int> GapsMs(const std::vector<std::uint32_t>& ticks)
{
    std::vector<int> gaps;
    // Starting at 1 leaves the result empty for no tick or a single one. Ticks 10 and 20 give one
    // gap of 10 * 50 = 500 ms.
    for (std::size_t i = 1; i < ticks.size(); ++i)
        gaps.push_back(static_cast<int>(ticks[i] - ticks[i - 1]) * PollTickIntervalMs);
    return gaps;
}

TEST(PollCycle, WithoutDeviceOnlyConnectRequestEveryTickToSEAdresse)
{
    PollCycle poll;
    poll.controls.SEAdresse = 5;
    // 300 ticks hold 150 even ones, well beyond the 61 after which a connected monitor gives up,
    // so a running no-data count would show here.
    for (int i = 0; i < 300; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        ASSERT_EQ(r.frames.size(), 1u) << "tick " << i;
        EXPECT_EQ(r.frames[0], (MonitorRequest{'g', 5, 1, {0, 0, 0}}));
        EXPECT_FALSE(r.link.has_value());
    }
    EXPECT_EQ(poll.PollTickCount, 300u);
    EXPECT_EQ(poll.NoDataTicks, 0u); // not connected: the no-data count does not run
}

TEST(PollCycle, ConnectedScheduleTickByTick)
{
    PollCycle poll = Connected();
    poll.controls.SEAnzahlSPS = 3;
    // tick -> letters sent, 'k' with its bus address in brackets
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {1, "k1"},  {2, "c"},  {3, "k2"},  {4, "c"},   {5, "k3"},  {6, "ch"},  {7, "k1"},
        {8, "c"},   {9, "k2"}, {10, "tc"}, {11, "k3"}, {12, "ch"}, {13, "k1"}, {14, "c"},
        {15, "k2"}, {16, "c"}, {17, "k3"}, {18, "ch"}, {19, "k1"}, {20, "tc"},
    };
    for (const auto& [tick, letters] : expected) {
        const TickResult r = poll.RxSwitch17Click();
        poll.KeepLinkAlive();
        std::string got;
        for (const auto& f : r.frames) {
            got += static_cast<char>(f.command);
            if (f.command == 'k')
                got += std::to_string(f.address);
        }
        EXPECT_EQ(got, letters) << "tick " << tick;
        EXPECT_EQ(poll.PollTickCount, tick);
    }
}

TEST(PollCycle, RequestPeriodsFollowTheIntervals)
{
    // interval in ms -> effective period in ms (even ticks only: lcm(2, interval / 50) ticks)
    const std::vector<std::pair<int, int>> cases = {{50, 100},  {100, 100},   {150, 300},    {200, 200},
                                                    {250, 500}, {1000, 1000}, {10000, 10000}};
    // An interval of 150 ms is 3 ticks, but a request can go out on even ticks alone, so it is
    // sent at ticks 6, 12 and so on, 300 ms apart. An interval with an even number of ticks keeps
    // its own period.
    for (const auto& [interval, period] : cases) {
        PollCycle poll = Connected();
        poll.controls.REDebugIntervall = interval;
        poll.controls.RERemoteDisplayIntervall = interval;
        auto sent = Walk(poll, 1200);
        // The gap loops below pass without checking anything if no frame was sent, so an empty
        // list has to fail here.
        ASSERT_FALSE(sent['c'].empty()) << interval;
        for (int gap : GapsMs(sent['c']))
            EXPECT_EQ(gap, period) << "'c' at " << interval << " ms";
        for (int gap : GapsMs(sent['h']))
            EXPECT_EQ(gap, period) << "'h' at " << interval << " ms";
        // 1200 ticks are 60000 ms, a multiple of each period in the table, so the count is exact:
        // 200 frames at 300 ms and 6 at 10000 ms.
        EXPECT_EQ(sent['c'].size(), 1200u * PollTickIntervalMs / period);
    }
}

TEST(PollCycle, DefaultCadenceAfterConnect)
{
    PollCycle poll = Connected();
    auto sent = Walk(poll, 600);
    EXPECT_EQ(GapsMs(sent['c']), std::vector<int>(sent['c'].size() - 1, 100));
    EXPECT_EQ(GapsMs(sent['h']), std::vector<int>(sent['h'].size() - 1, 300));
    EXPECT_EQ(GapsMs(sent['t']), std::vector<int>(sent['t'].size() - 1, 500));
    EXPECT_EQ(GapsMs(sent['k']), std::vector<int>(sent['k'].size() - 1, 100));
    // 600 ticks with a 't' on every tenth make 60.
    EXPECT_EQ(sent['t'].size(), 60u);
    EXPECT_TRUE(sent['g'].empty());
}

TEST(PollCycle, FirstMotorRequestAfterConnectCarriesZeros)
{
    PollCycle poll;
    poll.controls.SEAdresse = 2;
    poll.controls.MotorSliders = {10, 20, 30, 40}; // ignored while the motor test is off
    poll.RxSwitch17Click();                        // 'g'
    poll.ReceiveDebugAck();
    // A 't' is due on every tenth tick, so 20 ticks are sure to reach one. The first one ends the
    // test, and leaving the loop is the failure.
    for (int i = 0; i < 20; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        if (const MonitorRequest* t = Find(r, 't')) {
            EXPECT_EQ(*t, (MonitorRequest{'t', 2, 4, {0, 0, 0, 0, 0, 0}}));
            return;
        }
    }
    FAIL() << "no 't' request";
}

TEST(PollCycle, BusPollCyclesThroughTheDevices)
{
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {1, {1, 1, 1, 1, 1}}, {3, {1, 2, 3, 1, 2, 3, 1}}, {2, {1, 2, 1, 2}}};
    for (const auto& [devices, addresses] : cases) {
        PollCycle poll = Connected();
        poll.controls.SEAnzahlSPS = devices;
        std::vector<int> got;
        // The loop counts 'k' frames and not ticks, because the even ticks in between carry none.
        // Each list goes past the last device to show the return to address 1.
        while (got.size() < addresses.size()) {
            const TickResult r = poll.RxSwitch17Click();
            poll.KeepLinkAlive();
            if (const MonitorRequest* k = Find(r, 'k')) {
                EXPECT_EQ(k->length, 2u);
                // The data is longer than the stated length of 2. The same holds for 'g' (1 and 3
                // bytes), 't' (4 and 6) and 'c' (11 and 12): the data comes in groups of three.
                EXPECT_EQ(k->data, (Bytes{0, 0, 0}));
                got.push_back(k->address);
            }
        }
        EXPECT_EQ(got, addresses) << devices << " devices";
    }
}

TEST(PollCycle, VersionThenNamesOnEvenTicks)
{
    PollCycle poll;
    MonitorReplies replies(poll);
    poll.controls.SEAdresse = 3;
    poll.ReceiveDebugAck();
    for (int i = 0; i < 20; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        poll.KeepLinkAlive();
        EXPECT_EQ(Find(r, 'a'), nullptr);
        const MonitorRequest* v = Find(r, 'v');
        // While the version is unknown each even tick asks for it again, and no name is requested
        // until the reply arrives.
        EXPECT_EQ(v != nullptr, poll.PollTickCount % 2 == 0);
        if (v) {
            EXPECT_EQ(*v, (MonitorRequest{'v', 3, 0, {}}));
        }
    }
    replies.ReceiveVersion(Bytes{1, 74, 8, 1});
    const Bytes name(16, 'x');
    std::vector<int> indexes;
    // The limit keeps a name that is never accepted from looping forever. 100 ticks hold 50 even
    // ones, enough for the 32 names.
    for (int i = 0; i < 100 && poll.NamesWanted; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        poll.KeepLinkAlive();
        EXPECT_EQ(Find(r, 'v'), nullptr);
        if (const MonitorRequest* a = Find(r, 'a')) {
            EXPECT_EQ(a->length, 1u);
            // NameIndex still names the channel just requested, because it moves on with the
            // reply. The comparison therefore has to come before ReceiveChannelName.
            EXPECT_EQ(a->data, (Bytes{poll.NameIndex, 0, 0}));
            indexes.push_back(a->data[0]);
            replies.ReceiveChannelName(a->data[0], name, 32);
        }
    }
    ASSERT_EQ(indexes.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(indexes[static_cast<std::size_t>(i)], i);
    // After the last name NamesWanted is off, and no further 'a' goes out.
    EXPECT_TRUE(Walk(poll, 50)['a'].empty());
}

// Even ticks run until the no-connection state; reply(evenTick) runs after each even tick.
template <typename Reply> int EvenTicksUntilNoConnection(PollCycle& poll, Reply reply)
{
    for (int even = 1; even <= 400;) {
        const TickResult r = poll.RxSwitch17Click();
        // Odd ticks leave the counter alone, so one step of it takes two clicks.
        if (poll.PollTickCount % 2 != 0)
            continue;
        // The link is tested before the reply runs, so the result is the even tick on which it was
        // lost, counted from 1. A link that outlasts 400 even ticks gives -1.
        if (r.link)
            return even;
        reply(even);
        ++even;
    }
    return -1;
}

TEST(PollCycle, SixtyFirstEvenTickWithoutReplyLosesTheLink)
{
    PollCycle poll = Connected();
    poll.controls.SEAdresse = 4;
    // With no reply at all the link survives 60 even ticks and falls on the next, which is 122
    // timer ticks or 6.1 seconds after connecting. The count returns to 0, and the following tick
    // asks for a connection again.
    EXPECT_EQ(EvenTicksUntilNoConnection(poll, [](int) {}), 61);
    EXPECT_FALSE(poll.CBDebugOut);
    EXPECT_EQ(poll.NoDataTicks, 0u);
    const TickResult next = poll.RxSwitch17Click();
    EXPECT_EQ(next.frames, (std::vector<MonitorRequest>{{'g', 4, 1, {0, 0, 0}}}));
}

TEST(PollCycle, NoConnectionStateShowsItsTexts)
{
    PollCycle poll = Connected();
    // Starting at the limit saves the silent ticks; the loop below ends when the link state is
    // reported.
    poll.NoDataTicks = NoDataTicksLimit;
    TickResult r;
    while (!r.link)
        r = poll.RxSwitch17Click();
    EXPECT_FALSE(r.link->connected);
    EXPECT_TRUE(r.link->resetControls);
    EXPECT_EQ(r.link->lines, (DisplayLines{"--= Rotorquadra  =--", "", "  Keine Verbindung  ", ""}));
    EXPECT_FALSE(r.link->caption.has_value());
}

TEST(PollCycle, LinkKeepingReplyOnSixtiethEvenTickResetsTheCount)
{
    PollCycle poll = Connected();
    // The reply comes after the 60th even tick; the next 61 even ticks are silent.
    EXPECT_EQ(EvenTicksUntilNoConnection(poll,
                                         [&](int even) {
                                             if (even == 60)
                                                 poll.KeepLinkAlive();
                                         }),
              60 + 61);
}

TEST(PollCycle, ChannelNameDebugAckAndVersionDoNotKeepTheLink)
{
    PollCycle poll = Connected();
    MonitorReplies replies(poll);
    const Bytes name(16, 'n');
    EXPECT_EQ(EvenTicksUntilNoConnection(poll,
                                         [&](int) {
                                             // These three replies arrive after every even tick
                                             // and the link is still lost on the 61st. They prove
                                             // that something answered, but they do not clear the
                                             // no-data count as KeepLinkAlive does.
                                             replies.ReceiveChannelName(0, name, 32);
                                             poll.ReceiveDebugAck();
                                             replies.ReceiveVersion(Bytes{1, 74, 8, 1});
                                         }),
              61);
}

TEST(PollCycle, MotorTestRunsTheNoDataCountToo)
{
    PollCycle poll = Connected();
    poll.controls.ChkMotorTest = true;
    EXPECT_EQ(EvenTicksUntilNoConnection(poll, [](int) {}), 61);
    EXPECT_FALSE(poll.CBDebugOut);
}

TEST(PollCycle, TransferActiveFreezesTheTick)
{
    PollCycle poll = Connected();
    // Seven ticks without a reply bring the counters away from their starting values, so that a
    // frozen counter can be told from one that was reset.
    Walk(poll, 7, false);
    const std::uint32_t ticks = poll.PollTickCount;
    const std::uint32_t noData = poll.NoDataTicks;
    const std::uint32_t bus = poll.BusPollAddress;
    poll.TransferActive = 1;
    // The transfer also blocks the extra tick that a key press would run. 500 ticks are several
    // times what an unanswered link survives, so a no-data count that kept running would drop it.
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(poll.RxSwitch17Click().frames.empty());
        EXPECT_TRUE(poll.BTaste1MouseDown(0).frames.empty());
    }
    EXPECT_EQ(poll.PollTickCount, ticks);
    EXPECT_EQ(poll.NoDataTicks, noData);
    EXPECT_EQ(poll.BusPollAddress, bus);
    EXPECT_TRUE(poll.CBDebugOut);
    poll.TransferActive = 0;
    poll.RxSwitch17Click();
    EXPECT_EQ(poll.PollTickCount, ticks + 1);
}

TEST(PollCycle, CloseSendsMotorsOffThenReleaseToAddressZero)
{
    PollCycle poll = Connected();
    poll.controls.SEAdresse = 7;
    poll.controls.ChkMotorTest = true;
    poll.controls.MotorSliders = {200, 200, 200, 200};
    // Closing takes three calls in this order: FormCloseQuery stops the motors at the selected
    // address, FormClose releases the bus and drops the link, and FinishClose forgets the version.
    // The motor values are 0 although the motor test is on with sliders at 200.
    std::vector<MonitorRequest> sent = poll.FormCloseQuery();
    const CloseResult close = poll.FormClose();
    sent.insert(sent.end(), close.frames.begin(), close.frames.end());
    EXPECT_EQ(sent, (std::vector<MonitorRequest>{{'t', 7, 4, {0, 0, 0, 0, 0, 0}}, {'i', 0, 4, {0, 0, 0, 0, 0, 0}}}));
    EXPECT_FALSE(close.link.connected);
    EXPECT_EQ(close.link.lines, SituationLines(DisplaySituation::NoConnection, DeviceModeMulticopter));
    EXPECT_FALSE(poll.CBDebugOut);
    // A version reply during the wait is forgotten as well.
    EXPECT_TRUE(poll.VersionKnown);
    EXPECT_TRUE(poll.FinishClose());
    EXPECT_FALSE(poll.VersionKnown);
}

TEST(PollCycle, ReturnToTerminalKeepsTheMainWindow)
{
    PollCycle poll;
    // Leaving through this button makes FinishClose return false. FormShow clears that choice, so
    // the second close, without the button, returns true.
    poll.BitBtn4Click();
    poll.FormCloseQuery();
    poll.FormClose();
    EXPECT_FALSE(poll.FinishClose());
    poll.FormShow();
    EXPECT_FALSE(poll.ReturnToTerminal);
    poll.FormCloseQuery();
    poll.FormClose();
    EXPECT_TRUE(poll.FinishClose());
}

TEST(PollCycle, ShowRestartsNamesButKeepsTheLink)
{
    PollCycle poll = Connected();
    // These values differ from those of a fresh object, so the checks show which of them FormShow
    // resets and which it leaves alone.
    poll.NameIndex = 12;
    poll.NoDataTicks = 9;
    poll.ReturnToTerminal = true;
    const ShowResult shown = poll.FormShow();
    EXPECT_EQ(shown.lines, (DisplayLines{"--= Rotorquadra  =--", "", " keine Displaydaten ", ""}));
    EXPECT_EQ(poll.NameIndex, 0);
    EXPECT_TRUE(poll.NamesWanted);
    EXPECT_FALSE(poll.ReturnToTerminal);
    EXPECT_TRUE(poll.CBDebugOut);
    EXPECT_TRUE(poll.VersionKnown);
    EXPECT_EQ(poll.NoDataTicks, 9u);
}

TEST(PollCycle, AddressChangeResetsTheLinkAndReleasesTheBus)
{
    for (std::uint8_t mode : {DeviceModeMulticopter, DeviceModePlc}) {
        PollCycle poll(mode);
        poll.ReceiveDebugAck();
        poll.VersionKnown = true;
        poll.NoDataTicks = 33;
        // The release goes to address 0 and not to the old or the new one. The new address shows
        // up in the next tick's 'g', and the version has to be asked for again because another
        // device may answer there.
        const AddressChangeResult r = poll.SEAdresseChange(9);
        EXPECT_EQ(r.frames, (std::vector<MonitorRequest>{{'i', 0, 4, {0, 0, 0, 0, 0, 0}}}));
        EXPECT_FALSE(r.link.connected);
        EXPECT_TRUE(r.link.resetControls);
        EXPECT_EQ(r.link.caption, mode == DeviceModePlc ? "Verbinde mit Voltrino..." : "Verbinde mit Rotorquadra...");
        EXPECT_EQ(r.link.lines, (DisplayLines{mode == DeviceModePlc ? "--=== Voltrino ===--" : "--= Rotorquadra  =--",
                                              "", " Verbinde...        ", ""}));
        EXPECT_FALSE(poll.CBDebugOut);
        EXPECT_FALSE(poll.VersionKnown);
        EXPECT_EQ(poll.NoDataTicks, 0u);
        EXPECT_EQ(poll.RxSwitch17Click().frames, (std::vector<MonitorRequest>{{'g', 9, 1, {0, 0, 0}}}));
    }
}

TEST(PollCycle, DebugAckConnects)
{
    PollCycle poll;
    const LinkView view = poll.ReceiveDebugAck();
    EXPECT_TRUE(poll.CBDebugOut);
    EXPECT_TRUE(view.connected);
    EXPECT_FALSE(view.resetControls);
    EXPECT_FALSE(view.lines.has_value());
    // The first tick is odd, so it carries the bus poll alone. The version request waits for the
    // second.
    EXPECT_EQ(Letters(poll.RxSwitch17Click()), "k");
}

TEST(PollCycle, DebugRequestCarriesSwitchesKeysAndControls)
{
    PollCycle poll = Connected();
    poll.controls.SEAdresse = 1;
    poll.controls.RxSwitches = 0x8001; // RxSwitch17 and RxSwitch32
    // Each control becomes one byte in two's complement: -1 gives 0xFF, -127 gives 0x81 and 128
    // gives 0x80. They follow the two switch bytes, low byte first, and the key byte, where keys 0
    // and 3 make 0x09. That is 2 + 1 + 8 = 11 bytes and one zero to fill the group.
    poll.controls.An = {-1, 127, -127, 255, 0, 1, 128, 255};
    poll.KeyLatches = {1, 0, 0, 1};
    const MonitorRequest c = poll.DebugRequest();
    EXPECT_EQ(c.command, 'c');
    EXPECT_EQ(c.address, 1);
    EXPECT_EQ(c.length, 11u);
    EXPECT_EQ(c.data, (Bytes{0x01, 0x80, 0x09, 0xFF, 0x7F, 0x81, 0xFF, 0x00, 0x01, 0x80, 0xFF, 0x00}));
    EXPECT_EQ(poll.KeyLatches, (std::array<std::uint8_t, 4>{1, 0, 0, 1})); // 'c' does not clear them
}

TEST(PollCycle, RemoteDisplayRequestTellsWhetherTheParameterWindowIsShown)
{
    PollCycle poll = Connected();
    poll.KeyLatches = {0, 1, 1, 0};
    // Keys 1 and 2 set bits 1 and 2, which is 0x06. The second call below gives the same bits, so
    // building the request does not clear the latches. The middle byte changes to 255 once the
    // parameter window is shown.
    EXPECT_EQ(poll.RemoteDisplayRequest(), (MonitorRequest{'h', 0, 2, {0, 5, 0x06}}));
    poll.controls.ParamWindowVisible = true;
    EXPECT_EQ(poll.RemoteDisplayRequest(), (MonitorRequest{'h', 0, 2, {0, 255, 0x06}}));
}

// Ticks of 50 ms from a connected start; a key goes down before tick downAt and up before tick upAt.
// Returns the key bits of every 'h' that went out.
std::vector<std::uint8_t> PressKey(int tag, int downAt, int upAt, int total)
{
    PollCycle poll = Connected();
    std::vector<std::uint8_t> bits;
    // Key events return frames of their own, so their results are collected along with the timer
    // ticks; an 'h' sent by the mouse-down would otherwise be lost.
    auto collect = [&](const TickResult& r) {
        if (const MonitorRequest* h = Find(r, 'h'))
            bits.push_back(h->data[2]);
        poll.KeepLinkAlive();
    };
    for (int t = 0; t < total; ++t) {
        if (t == downAt)
            collect(poll.BTaste1MouseDown(tag));
        if (t == upAt)
            collect(poll.BTaste1MouseUp(tag));
        collect(poll.RxSwitch17Click());
    }
    return bits;
}

TEST(PollCycle, KeyHeldForTwoSecondsIsReportedOnce)
{
    const int heldTicks = 2000 / PollTickIntervalMs;
    for (int tag = 0; tag < 4; ++tag) {
        // An 'h' goes out on every sixth tick, so twelve starting points cover each position in
        // that cycle twice. The 40 held ticks span several 'h' frames, and just the first may
        // carry the key.
        for (int phase = 0; phase < 12; ++phase) {
            const auto bits = PressKey(tag, 10 + phase, 10 + phase + heldTicks, 120);
            int reported = 0;
            for (std::uint8_t b : bits) {
                if (b != 0) {
                    EXPECT_EQ(b, 1u << tag);
                    ++reported;
                }
            }
            EXPECT_EQ(reported, 1) << "key " << tag << " phase " << phase;
        }
    }
}

TEST(PollCycle, ShortClickIsReportedOnlyWhileHeld)
{
    // A 100 ms click with the default intervals ('h' every sixth tick): the mouse-down runs a tick of its
    // own, two timer ticks fall inside the click, the mouse-up runs another. The press shows exactly when
    // an 'h' goes out from the mouse-down's tick up to the mouse-up, and never after it.
    int seenByOwnTick = 0;
    int notSeen = 0;
    for (int phase = 0; phase < 12; ++phase) {
        PollCycle poll = Connected();
        for (int t = 0; t < 10 + phase; ++t) {
            poll.RxSwitch17Click();
            poll.KeepLinkAlive();
        }
        // A braced list is evaluated from left to right, so the three ticks run in the order of
        // the click. In phase 0 they are ticks 11 to 13 and the timer's tick 12 sends the 'h'; in
        // phase 1 the mouse-down itself is tick 12; in phase 2 ticks 13 to 15 send none.
        std::vector<TickResult> held{poll.BTaste1MouseDown(2), poll.RxSwitch17Click(), poll.RxSwitch17Click()};
        std::vector<TickResult> after{poll.BTaste1MouseUp(2)};
        // No reply is fed from here on, but these few ticks stay far below the 61 silent even ones
        // that end the link.
        for (int t = 0; t < 20; ++t)
            after.push_back(poll.RxSwitch17Click());

        bool hWhileHeld = false;
        int reported = 0;
        for (const auto& r : held)
            if (const MonitorRequest* h = Find(r, 'h')) {
                reported += h->data[2] == 0x04;
                hWhileHeld = true;
            }
        for (const auto& r : after) {
            if (const MonitorRequest* h = Find(r, 'h')) {
                EXPECT_EQ(h->data[2], 0) << phase;
            }
        }
        EXPECT_EQ(reported, hWhileHeld ? 1 : 0) << phase;
        seenByOwnTick += Find(held[0], 'h') != nullptr;
        notSeen += !hWhileHeld;
    }
    // Both cases have to occur among the phases, or the checks in the loop would not have covered
    // them.
    EXPECT_GT(seenByOwnTick, 0);
    EXPECT_GT(notSeen, 0);
}

TEST(PollCycle, KeyOutsideTheFourIsIgnored)
{
    PollCycle poll = Connected();
    EXPECT_TRUE(poll.BTaste1MouseDown(4).frames.empty());
    EXPECT_TRUE(poll.BTaste1MouseDown(-1).frames.empty());
    // A key number outside 0 to 3 is turned away before the extra tick, so the schedule does not
    // move either.
    EXPECT_EQ(poll.PollTickCount, 0u);
    EXPECT_EQ(poll.KeyLatches, (std::array<std::uint8_t, 4>{}));
}

TEST(PollCycle, SliderAlleSetsAllFourMotors)
{
    PollCycle poll;
    poll.controls.SEAdresse = 3;
    poll.controls.ChkMotorTest = true;
    EXPECT_EQ(poll.Slider_ALLEChange(128), (std::array<int, 4>{128, 128, 128, 128}));
    for (int i = 0; i < 10; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        if (const MonitorRequest* t = Find(r, 't')) {
            EXPECT_EQ(*t, (MonitorRequest{'t', 3, 4, {128, 128, 128, 128, 0, 0}}));
            break;
        }
    }
    // Values are held to the range of one byte before they reach the sliders: 300 becomes 255 and
    // -5 becomes 0.
    EXPECT_EQ(poll.Slider_ALLEChange(300), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(poll.Slider_ALLEChange(-5), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(PollCycle, MotorTestWithoutDeviceSendsOnlyMotorValuesEvery500ms)
{
    PollCycle poll;
    poll.controls.ChkMotorTest = true;
    poll.controls.MotorSliders = {1, 2, 3, 4};
    auto sent = Walk(poll, 400, false);
    // Counted before any lookup by letter, since the map's index operator would add an empty
    // entry. A size of 1 shows that the motor test replaces even the 'g' requests while no device
    // is connected.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(GapsMs(sent['t']), std::vector<int>(sent['t'].size() - 1, 500));
    EXPECT_EQ(poll.MotorRequest(false).data, (Bytes{1, 2, 3, 4, 0, 0}));

    // Clearing the motor test keeps the sliders; 't' carries zeros again.
    poll.controls.ChkMotorTest = false;
    poll.ReceiveDebugAck();
    for (int i = 0; i < 10; ++i) {
        const TickResult r = poll.RxSwitch17Click();
        if (const MonitorRequest* t = Find(r, 't')) {
            EXPECT_EQ(t->data, (Bytes{0, 0, 0, 0, 0, 0}));
        }
    }
    EXPECT_EQ(poll.controls.MotorSliders, (std::array<int, 4>{1, 2, 3, 4}));
}

TEST(PollCycle, IntervalBelowOneTickDoesNotDivideByZero)
{
    PollCycle poll = Connected();
    poll.controls.REDebugIntervall = 0;
    poll.controls.RERemoteDisplayIntervall = 49;
    auto sent = Walk(poll, 20);
    // Both 0 and 49 ms come to 0 whole ticks and are treated as one, so each request goes out on
    // all 10 even ticks of the 20.
    EXPECT_EQ(sent['c'].size(), 10u);
    EXPECT_EQ(sent['h'].size(), 10u);
}

TEST(PollCycle, ConnectRequestMatchesSyncButton)
{
    PollCycle poll;
    poll.controls.SEAdresse = 26;
    // The button builds the same frame that an unconnected tick sends, with the address taken from
    // SEAdresse.
    EXPECT_EQ(poll.BSyncClick(), (MonitorRequest{'g', 26, 1, {0, 0, 0}}));
}

} // namespace
} // namespace rq
