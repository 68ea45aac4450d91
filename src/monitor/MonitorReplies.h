// The monitor's reply handlers 'D', 'A', 'V' and 'I': what they decode and what the window must show.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitor/PollCycle.h"
#include "platform/Dialogs.h"

namespace rq {

inline constexpr std::size_t DebugRecordCopySize = 30; // status byte, digital byte, channels 0..13
inline constexpr std::size_t ValueLabelCount = 16;     // value labels shown at a time
inline constexpr std::size_t ChannelNameLength = 16;
inline constexpr std::size_t VersionRecordSize = 4;      // major, minor, revision, board flag
inline constexpr std::uint8_t RequiredFirmwareRevision = 8;
inline constexpr const char* RxActivityText = "|/-\\|/-\\"; // LRxDaten, one character per 'D' reply

enum class StepButton { None, Run, Stop }; // BStepRun / BStepStop of the "Steps" tab

struct ProgramStatusView {
    std::string text;                      // LStepStatus
    StepButton pressed = StepButton::None; // the button to set down
    bool repaintNow = false;               // repaint LStepStatus at once
    bool operator==(const ProgramStatusView&) const = default;
};

struct ValueLabelText {
    std::size_t label = 0; // index into ValueLabels
    std::string text;
    bool operator==(const ValueLabelText&) const = default;
};

struct DebugDataResult {
    std::vector<std::int16_t> values;   // value of channel k at [k], to hand to AddScopeSample in this order
    std::vector<ValueLabelText> labels; // value-label captions to set
    char activity = '|';                // the character LRxDaten shows
    std::optional<ProgramStatusView> status; // none: the record holds no status byte
};

struct ChannelNameResult {
    std::string caption;              // the window caption: the index in decimal
    std::optional<std::string> title; // new title of series `index`, then the name-label update; none: dropped
    bool namesComplete = false;       // the last name arrived: re-attach ChartListBox1 to Chart1
};

struct MessageBoxText {
    std::string caption;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool operator==(const MessageBoxText&) const = default;
};

struct VersionResult {
    bool compatible = false;
    std::optional<MonitorRequest> frame;   // 'g', sent first when compatible
    bool settingsEnabled = false;          // RQ_WriteParam "Settings..."
    bool stopPoll = false;                 // disable Timer1 before the box
    std::optional<MessageBoxText> warning; // shown modally, after the poll was stopped
};

// Reply state of the monitor; shares the poll state (VersionKnown, NameIndex, NamesWanted, ChannelCount).
class MonitorReplies {
public:
    explicit MonitorReplies(PollCycle& poll) : poll_(poll) {}

    std::uint32_t RxActivityStep = 0;
    std::array<std::uint8_t, DebugRecordCopySize> DebugRecordCopy{};
    // How many bytes of DebugRecordCopy the last record held; before the first, a record of zeros.
    std::size_t DebugRecordCopyLength = DebugRecordCopySize;

    // 'D'. valuePage 0 shows channels 0..15 in the labels, 1 channels 16..31. A payload shorter than the
    // record (a short reply, or a re-display of DebugRecordCopy) reports only the channels that it holds
    // completely, and the status only when it holds byte 0.
    DebugDataResult ReceiveDebugData(std::span<const std::uint8_t> payload, std::uint8_t valuePage);
    // 'A' for channel index; seriesCount is the number of chart series that exist. A payload without
    // a byte holds no name and is dropped like an index beyond the series.
    ChannelNameResult ReceiveChannelName(std::uint8_t index, std::span<const std::uint8_t> payload,
                                         std::size_t seriesCount);
    // 'V'; none for a payload shorter than VersionRecordSize: nothing changes, the poll asks again.
    std::optional<VersionResult> ReceiveVersion(std::span<const std::uint8_t> payload);
    // 'I', and byte 0 of every 'D'; none for an empty payload.
    static std::optional<ProgramStatusView> ShowProgramStatus(std::span<const std::uint8_t> payload);

    // The trimmed channel name in the first 16 bytes of an 'A' payload.
    static std::string ChannelName(std::span<const std::uint8_t> payload);

private:
    PollCycle& poll_;
};

} // namespace rq
