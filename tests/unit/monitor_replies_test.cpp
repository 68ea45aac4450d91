// The monitor's reply handlers: debug values, channel names, version check and program status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/MonitorReplies.h"

namespace rq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 'D' payload (in a buffer as large as the frame reader's) with channel k's two bytes set.
Bytes DebugRecord(std::size_t channel, std::uint8_t low, std::uint8_t high)
{
    Bytes b(2048, 0);
    // Channels start at byte 2, behind the status in byte 0, and take two bytes each with the low
    // one first. Channel 15 therefore sits in bytes 32 and 33.
    b[2 + 2 * channel] = low;
    b[3 + 2 * channel] = high;
    return b;
}

// poll has to stay declared before replies: members are initialised in declaration order and
// replies is built from poll. The tests read the effects of a reply back from m.poll.
struct Monitor {
    PollCycle poll;
    MonitorReplies replies{poll};
};

TEST(MonitorReplies, ChannelValuesAreSignedLittleEndian)
{
    struct Case {
        std::uint8_t low, high;
        std::int16_t value;
        const char* text;
    };
    // The high byte carries the sign: 0x18 and 0xFC make 0xFC18, which is 64536 unsigned and 64536
    // - 65536 = -1000 signed. The other rows take both ends of the 16-bit range and the values
    // around zero.
    const std::vector<Case> cases = {
        {0x18, 0xFC, -1000, "-1000"}, {0xFF, 0x7F, 32767, "32767"}, {0x00, 0x80, -32768, "-32768"},
        {0x00, 0x00, 0, "0"},         {0x01, 0x00, 1, "1"},         {0xFF, 0xFF, -1, "-1"},
    };
    for (const auto& c : cases) {
        for (std::size_t channel : {0u, 7u, 15u}) {
            Monitor m;
            const DebugDataResult r = m.replies.ReceiveDebugData(DebugRecord(channel, c.low, c.high), 0);
            ASSERT_EQ(r.values.size(), 32u);
            EXPECT_EQ(r.values[channel], c.value);
            ASSERT_EQ(r.labels.size(), 16u);
            EXPECT_EQ(r.labels[channel], (ValueLabelText{channel, c.text}));
        }
    }
}

TEST(MonitorReplies, ValuePageChoosesTheLabelledChannels)
{
    Monitor m;
    Bytes payload(2048, 0);
    for (std::size_t k = 0; k < 32; ++k)
        payload[2 + 2 * k] = static_cast<std::uint8_t>(100 + k);

    const DebugDataResult page0 = m.replies.ReceiveDebugData(payload, 0);
    ASSERT_EQ(page0.labels.size(), 16u);
    EXPECT_EQ(page0.labels.front(), (ValueLabelText{0, "100"}));
    EXPECT_EQ(page0.labels.back(), (ValueLabelText{15, "115"}));

    // The index in a label is its place on the page, not the channel number. Page 1 puts channel
    // 16 + i into label i, so the last label shows channel 31 with 100 + 31 = 131.
    const DebugDataResult page1 = m.replies.ReceiveDebugData(payload, 1);
    ASSERT_EQ(page1.labels.size(), 16u);
    EXPECT_EQ(page1.labels.front(), (ValueLabelText{0, "116"})); // channel 16 in the first label
    EXPECT_EQ(page1.labels.back(), (ValueLabelText{15, "131"}));
    // Every channel goes to the chart whatever the page.
    EXPECT_EQ(page1.values.size(), 32u);
    EXPECT_EQ(page1.values[3], 103);
}

TEST(MonitorReplies, ActivityIndicatorTurnsOncePerFourReplies)
{
    Monitor m;
    const Bytes payload(2048, 0);
    std::string shown;
    // Nine replies run through the four marks twice and begin a third turn. The step counter is
    // not reset after four marks, so it stands at 9.
    for (int i = 0; i < 9; ++i)
        shown += m.replies.ReceiveDebugData(payload, 0).activity;
    EXPECT_EQ(shown, "|/-\\|/-\\|");
    EXPECT_EQ(m.replies.RxActivityStep, 9u);
}

TEST(MonitorReplies, DebugRecordCopyKeepsTheFirstThirtyBytes)
{
    Monitor m;
    Bytes payload(2048, 0);
    for (std::size_t i = 0; i < 66; ++i)
        payload[i] = static_cast<std::uint8_t>(i + 1);
    m.replies.ReceiveDebugData(payload, 0);
    for (std::size_t i = 0; i < DebugRecordCopySize; ++i)
        EXPECT_EQ(m.replies.DebugRecordCopy[i], i + 1);

    // Shown again from the copy: only the channels the copy holds (0..13) are reported.
    const auto copy = m.replies.DebugRecordCopy;
    // The handler reads from the same array it writes its copy into, so the copy must come out
    // unchanged. Two of the 30 bytes precede the channels, which leaves 28 / 2 = 14 values, and
    // the labels shrink from 16 to 14 with them.
    const DebugDataResult again = m.replies.ReceiveDebugData(m.replies.DebugRecordCopy, 0);
    EXPECT_EQ(m.replies.DebugRecordCopy, copy);
    ASSERT_EQ(again.values.size(), 14u);
    EXPECT_EQ(again.values[0], static_cast<std::int16_t>(3 | 4 << 8));
    EXPECT_EQ(again.labels.size(), 14u);

    // After a short record the copy holds only its bytes, and a re-display reports only its channels.
    m.replies.ReceiveDebugData(Bytes{1, 0, 7, 0, 8, 0}, 0);
    ASSERT_EQ(m.replies.DebugRecordCopyLength, 6u);
    const auto shortCopy = m.replies.DebugRecordCopy;
    // DebugRecordCopy has a fixed size, so the caller cuts it to DebugRecordCopyLength; otherwise
    // the bytes behind a short record would count as channels. Here 6 - 2 = 4 bytes give two
    // values.
    const DebugDataResult shown =
        m.replies.ReceiveDebugData(std::span(shortCopy).first(m.replies.DebugRecordCopyLength), 0);
    EXPECT_EQ(shown.values, (std::vector<std::int16_t>{7, 8}));
}

TEST(MonitorReplies, DebugDataCarriesTheProgramStatus)
{
    Monitor m;
    Bytes payload(2048, 0);
    payload[0] = 2;
    EXPECT_EQ(m.replies.ReceiveDebugData(payload, 0).status, (ProgramStatusView{"Stopped !", StepButton::Stop, true}));
}

TEST(MonitorReplies, ProgramStatusCodes)
{
    // Codes are compared whole, not bit by bit: 3 is not taken as 1 plus 2 but shows as its
    // decimal number with no button. Zero is the one code here whose last field is false.
    const std::vector<std::pair<std::uint8_t, ProgramStatusView>> cases = {
        {1, {"Running...", StepButton::Run, true}},
        {2, {"Stopped !", StepButton::Stop, true}},
        {4, {"Kein SPS-Programm", StepButton::Stop, true}},
        {8, {"Single Step Mode...", StepButton::Run, true}},
        {0, {"0", StepButton::None, false}},
        {3, {"3", StepButton::None, true}},
        {200, {"200", StepButton::None, true}},
    };
    for (const auto& [code, view] : cases)
        EXPECT_EQ(MonitorReplies::ShowProgramStatus(Bytes{code, 0, 0}), view) << int(code);
}

TEST(MonitorReplies, VersionCompatibility)
{
    const std::string warningTail = "\n\rSETTINGS deaktiviert !\n\rUpdatefunktionen noch aktiv !";
    struct Case {
        Bytes record;
        bool compatible;
        bool settingsEnabled;
        std::string warning; // empty: no box
    };
    // A record holds two version numbers, the compatibility number and a byte that enables the
    // settings of a compatible version when it is not zero. The compatibility number has to be 8,
    // yet a first version number of 0 passes with a 3. The second version number is printed with
    // at least two digits, so 5 gives V1.05.
    const std::vector<Case> cases = {
        {{1, 74, 8, 1}, true, true, ""},
        {{1, 74, 7, 1},
         false,
         false,
         "Gyro-Brain V1.74 ist NICHT kompatibel zum Rotorquadra-Tool ! (PC:8\xA0!=\xA0uC:7)" + warningTail},
        {{1, 5, 3, 1},
         false,
         false,
         "Gyro-Brain V1.05 ist NICHT kompatibel zum Rotorquadra-Tool ! (PC:8\xA0!=\xA0uC:3)" + warningTail},
        {{0, 12, 3, 0}, true, false, ""},
        {{0, 12, 3, 2}, true, true, ""},
        {{2, 0, 8, 0}, true, false, ""},
        {{255, 255, 255, 1},
         false,
         false,
         "Gyro-Brain V255.255 ist NICHT kompatibel zum Rotorquadra-Tool ! (PC:8\xA0!=\xA0uC:255)" + warningTail},
    };
    for (const auto& c : cases) {
        Monitor m;
        m.poll.controls.SEAdresse = 4;
        Bytes payload = c.record;
        payload.resize(2048, 0);
        const std::string what = std::to_string(c.record[0]) + "," + std::to_string(c.record[1]) + "," +
                                 std::to_string(c.record[2]) + "," + std::to_string(c.record[3]);
        const auto result = m.replies.ReceiveVersion(payload);
        ASSERT_TRUE(result.has_value()) << what;
        const VersionResult& r = *result;
        EXPECT_EQ(r.compatible, c.compatible) << what;
        EXPECT_EQ(r.settingsEnabled, c.settingsEnabled) << what;
        EXPECT_EQ(r.stopPoll, !c.compatible) << what;
        EXPECT_TRUE(m.poll.VersionKnown) << what;
        // Either the frame or the warning is set, not both: a compatible version is followed by a
        // 'g' request to the address in the poll controls, an incompatible one by the box and a
        // stop of the polling.
        if (c.compatible) {
            ASSERT_TRUE(r.frame.has_value()) << what;
            EXPECT_EQ(*r.frame, (MonitorRequest{'g', 4, 1, {0, 0, 0}})) << what;
            EXPECT_FALSE(r.warning.has_value()) << what;
        } else {
            EXPECT_FALSE(r.frame.has_value()) << what;
            ASSERT_TRUE(r.warning.has_value()) << what;
            EXPECT_EQ(*r.warning, (MessageBoxText{"WARNUNG", c.warning, MsgIcon::Error, MsgButtons::Ok})) << what;
        }
    }
}

TEST(MonitorReplies, ChannelNamesAreTrimmedAndAtMostSixteenBytes)
{
    struct Case {
        std::string bytes; // payload start, followed by 'Z' filler bytes
        std::string name;
    };
    // Names with a zero byte are built with an explicit length, since construction from a plain
    // literal would stop at the first zero. Tab and carriage return are trimmed like spaces.
    const std::vector<Case> cases = {
        {std::string("  Gyro X  \0", 11), "Gyro X"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"}, // 16 without a zero byte: whole, not the filler
        {std::string("\tAcc\r\0", 6), "Acc"},
        {std::string("\0", 1), ""},
        {std::string("    \0", 5), ""},
        {std::string("H\xF6he\0", 5), "H\xF6he"},
    };
    for (const auto& c : cases) {
        Bytes payload(c.bytes.begin(), c.bytes.end());
        // The filler exposes a read past the zero byte or past the sixteenth byte.
        payload.resize(64, 'Z');
        EXPECT_EQ(MonitorReplies::ChannelName(payload), c.name);
    }
}

TEST(MonitorReplies, ChannelNameAdvancesTheRequests)
{
    Monitor m;
    Bytes payload(2048, 0);
    payload[0] = 'N';
    // The last argument is the number of chart series. The reply has index 5 while NameIndex is 0,
    // and the counter goes to 1, not to 6.
    const ChannelNameResult r = m.replies.ReceiveChannelName(5, payload, 32);
    EXPECT_EQ(r.caption, "5");
    EXPECT_EQ(r.title, "N");
    EXPECT_FALSE(r.namesComplete);
    EXPECT_EQ(m.poll.NameIndex, 1); // one step per reply, whatever its index
    EXPECT_TRUE(m.poll.NamesWanted);
}

TEST(MonitorReplies, ChannelNameBeyondTheSeriesChangesOnlyTheCaption)
{
    // With 32 series the last usable index is 31, so 32 is the first one dropped. NameIndex is
    // preset to 7 to show that a dropped name does not move it.
    for (std::uint8_t index : {32, 33, 79, 255}) {
        Monitor m;
        m.poll.NameIndex = 7;
        const ChannelNameResult r = m.replies.ReceiveChannelName(index, Bytes(2048, 'x'), 32);
        EXPECT_EQ(r.caption, std::to_string(index));
        EXPECT_FALSE(r.title.has_value());
        EXPECT_FALSE(r.namesComplete);
        EXPECT_EQ(m.poll.NameIndex, 7);
        EXPECT_TRUE(m.poll.NamesWanted);
    }
    // Before the chart's series exist every name is dropped.
    Monitor m;
    EXPECT_FALSE(m.replies.ReceiveChannelName(0, Bytes(2048, 'x'), 0).title.has_value());
    EXPECT_EQ(m.poll.NameIndex, 0);
}

TEST(MonitorReplies, IndexThirtyOneEndsTheNameRequests)
{
    Monitor m;
    m.poll.NameIndex = 3; // earlier names were lost
    const ChannelNameResult r = m.replies.ReceiveChannelName(31, Bytes(2048, 'x'), 32);
    EXPECT_EQ(r.caption, "31");
    EXPECT_TRUE(r.title.has_value());
    EXPECT_TRUE(r.namesComplete);
    // NamesWanted, not NameIndex, tells that the names are finished: index 31 clears it while the
    // counter stays at 3.
    EXPECT_FALSE(m.poll.NamesWanted);
    EXPECT_EQ(m.poll.NameIndex, 3);
}

} // namespace
} // namespace rq
