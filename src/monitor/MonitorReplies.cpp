/*
 * Turns the payloads of device replies into result values that tell the caller what to show:
 * program status, channel values, channel names and the firmware version. Besides returning
 * results, the methods keep a copy of the last debug record and move the shared poll state in
 * poll_ forward, which tracks the name requests and whether the version is known. Payload lengths
 * are checked before bytes are read, so a short reply gives a partial result or none.
 */
#include "monitor/MonitorReplies.h"

#include <algorithm>
#include <cstdio>

namespace rq {

namespace {

constexpr const char* VersionWarningCaption = "WARNUNG";
// No-break spaces (0xA0) around "!=": the box keeps the comparison on one line.
constexpr const char* VersionWarningFormat =
    "Gyro-Brain V%d.%02d ist NICHT kompatibel zum Rotorquadra-Tool ! (PC:%d\xA0!=\xA0uC:%d)\n\r"
    "SETTINGS deaktiviert !\n\rUpdatefunktionen noch aktiv !";
// Room for the filled-in warning; snprintf cuts off anything longer instead of writing past the
// end.
constexpr std::size_t FormatBufferSize = 250;

} // namespace

std::optional<ProgramStatusView> MonitorReplies::ShowProgramStatus(std::span<const std::uint8_t> payload)
{
    if (payload.empty())
        return std::nullopt;
    const std::uint8_t code = payload[0];
    ProgramStatusView view;
    switch (code) {
    case 1:
        view = {"Running...", StepButton::Run};
        break;
    case 2:
        view = {"Stopped !", StepButton::Stop};
        break;
    case 4:
        view = {"Kein SPS-Programm", StepButton::Stop};
        break;
    case 8:
        view = {"Single Step Mode...", StepButton::Run};
        break;
    default:
        // An unknown code is shown as its number, with no button selected.
        view = {std::to_string(code), StepButton::None};
        break;
    }
    // Set after the switch, because each case assigns the whole view and would overwrite it. Code
    // 0 asks for no immediate repaint.
    view.repaintNow = code != 0;
    return view;
}

DebugDataResult MonitorReplies::ReceiveDebugData(std::span<const std::uint8_t> payload, std::uint8_t valuePage)
{
    // The payload may be DebugRecordCopy itself: copy through a temporary.
    std::array<std::uint8_t, DebugRecordCopySize> copy{};
    // A longer payload is cut to the copy's size, a shorter one leaves zeros behind it;
    // DebugRecordCopyLength tells the two apart.
    const std::size_t held = std::min(payload.size(), DebugRecordCopySize);
    std::copy_n(payload.begin(), held, copy.begin());
    DebugRecordCopy = copy;
    DebugRecordCopyLength = held;

    DebugDataResult result;
    result.status = ShowProgramStatus(payload);

    for (std::size_t k = 0; k < poll_.ChannelCount; ++k) {
        // Byte 0 is the status and byte 1 is not used here; channel 3, for example, is at bytes 8
        // and 9. A value with only one byte left is dropped.
        const std::size_t offset = 2 + 2 * k;
        if (offset + 1 >= payload.size())
            break;
        // Low byte first, then read as signed: 0x38 0xFF gives 0xFF38, which is -200.
        const auto raw = static_cast<std::uint16_t>(payload[offset] | (payload[offset + 1] << 8));
        const auto value = static_cast<std::int16_t>(raw);
        result.values.push_back(value);
        // Page 0 labels the first ValueLabelCount channels and page 1 the next ones, with label
        // numbers starting at 0 again. Other pages give no labels, but the values are always
        // returned.
        if (valuePage == 0 && k < ValueLabelCount)
            result.labels.push_back({k, std::to_string(value)});
        else if (valuePage == 1 && k >= ValueLabelCount && k < 2 * ValueLabelCount)
            result.labels.push_back({k - ValueLabelCount, std::to_string(value)});
    }

    result.activity = RxActivityText[RxActivityStep % 8];
    ++RxActivityStep;
    return result;
}

std::string MonitorReplies::ChannelName(std::span<const std::uint8_t> payload)
{
    std::string name;
    for (std::size_t i = 0; i < ChannelNameLength && i < payload.size() && payload[i] != 0; ++i)
        name.push_back(static_cast<char>(payload[i]));
    // Blanks and control characters go from both ends.
    auto isBlank = [](char c) { return static_cast<std::uint8_t>(c) <= 0x20; };
    const auto first = std::find_if_not(name.begin(), name.end(), isBlank);
    const auto last = std::find_if_not(name.rbegin(), name.rend(), isBlank).base();
    // In a name of blanks only, first is at the end and last at the beginning, so the result is
    // empty.
    return first < last ? std::string(first, last) : std::string();
}

ChannelNameResult MonitorReplies::ReceiveChannelName(std::uint8_t index, std::span<const std::uint8_t> payload,
                                                     std::size_t seriesCount)
{
    ChannelNameResult result;
    result.caption = std::to_string(index);
    // The caption is returned even so, but the poll state stays as it was and no title is set.
    if (index >= seriesCount || payload.empty())
        return result;
    result.title = ChannelName(payload);
    // The reply for the last channel ends the name requests; any other moves on to the next name.
    if (index + 1u == poll_.ChannelCount) {
        poll_.NamesWanted = false;
        result.namesComplete = true;
    } else {
        ++poll_.NameIndex;
    }
    return result;
}

std::optional<VersionResult> MonitorReplies::ReceiveVersion(std::span<const std::uint8_t> payload)
{
    if (payload.size() < VersionRecordSize)
        return std::nullopt;
    const std::uint8_t major = payload[0];
    const std::uint8_t minor = payload[1];
    const std::uint8_t revision = payload[2];
    const std::uint8_t flag = payload[3];

    VersionResult result;
    // A differing revision matters only when the flag is 1. With flag 0 the device counts as
    // compatible, yet the settings stay disabled.
    result.compatible = revision == RequiredFirmwareRevision || flag != 1;
    if (result.compatible) {
        result.frame = poll_.BSyncClick();
        result.settingsEnabled = flag != 0;
    } else {
        char text[FormatBufferSize];
        std::snprintf(text, sizeof text, VersionWarningFormat, major, minor, RequiredFirmwareRevision, revision);
        result.stopPoll = true;
        result.settingsEnabled = false;
        result.warning = MessageBoxText{VersionWarningCaption, text, MsgIcon::Error, MsgButtons::Ok};
    }
    // Set for an incompatible version as well; only a reply that is too short leaves it unchanged.
    poll_.VersionKnown = true;
    return result;
}

} // namespace rq
