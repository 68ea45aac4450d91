/*
 * Converts between the parameter window's control values and the parameter record, and holds the
 * rules for typing, leaving a box and clicking bitmask LEDs. FromLayout gives the starting values
 * and SettleBoxKinds then turns the Tag 0 boxes into number fields. RecordToControls fills the
 * controls from a record, and ControlsToRecord writes them back. In each value box, selected and
 * text work together: a selection of 0 or more in a choice box takes precedence over the text, and
 * -1 means that the text counts.
 */
#include "params/ParamControls.h"

#include <algorithm>

#include "platform/IntegerText.h"

namespace rq {

namespace {
// Stands in for a Poti code in a box without a list. The code does not survive a round trip: byte
// 253 shows as 127 here, and ControlsToRecord then writes 127.
constexpr const char* kPotiInNumberField = "127";

std::array<bool, 8>& ledsOf(ParamControlValues& values, BitmaskRow row)
{
    return row == BitmaskRow::J16 ? values.j16Leds : values.j17Leds;
}

ValueBox& bitmaskBoxOf(ParamControlValues& values, BitmaskRow row)
{
    return values.boxes[row == BitmaskRow::J16 ? ParamControlTable::J16BitmaskEntry
                                               : ParamControlTable::J17BitmaskEntry];
}
}  // namespace

// Sets index and text together so that they cannot disagree. The entry must be 0 to 3, as the
// array access has no range check.
void ValueBox::select(int entry)
{
    selected = entry;
    text = std::string(PotiEntryTexts[static_cast<std::size_t>(entry)]);
}

ParamControlValues ParamControlValues::FromLayout()
{
    ParamControlValues v;
    for (std::size_t i = 0; i < v.channels.size(); ++i)
        v.channels[i] = ChannelSpinLayoutValues[i];
    v.name = "leer";
    const auto& entries = ParamControlTable::Entries();
    // Every box starts as a choice box with nothing selected, whatever its Tag; SettleBoxKinds
    // makes the distinction later.
    for (std::size_t i = 0; i < entries.size(); ++i)
        v.boxes[i] = ValueBox{ValueBoxKind::Choice, std::string(entries[i].layoutText), -1};
    v.caption = std::string(ParamWindowCaption);
    return v;
}

// Can run repeatedly: a number field that is already settled has no selection and keeps its text.
// Choice boxes are left alone.
void SettleBoxKinds(ParamControlValues& values)
{
    const auto& entries = ParamControlTable::Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ValueBox& box = values.boxes[i];
        if (entries[i].kind() != ValueBoxKind::Number)
            continue;
        box.kind = ValueBoxKind::Number;
        if (box.selected >= 0) {
            box.selected = -1;
            box.text = kPotiInNumberField;
        }
    }
}

int ClampChannel(int value)
{
    return std::clamp(value, MinChannel, MaxChannel);
}

// Overwrites the record in place and returns one message for each box whose text is no number. An
// error does not stop the loop, so the remaining boxes are still converted.
std::vector<ParamMessage> ControlsToRecord(const ParamControlValues& values, ParamSetRecord& record)
{
    record.setName(values.name);

    // Clamping comes before the narrowing cast, which would otherwise wrap a value outside the
    // byte range.
    for (std::size_t i = 0; i < ParamSetRecord::ChannelCount; ++i)
        record[ParamSetRecord::ChannelNick + i] = static_cast<std::uint8_t>(ClampChannel(values.channels[i]));

    // Item n becomes bit n: items 0 and 3 alone give 1 + 8 = 9.
    std::uint8_t config = 0;
    for (std::size_t bit = 0; bit < 8; ++bit)
        if (values.globalConfig[bit])
            config |= static_cast<std::uint8_t>(1u << bit);
    record[ParamSetRecord::GlobalConfig] = config;

    record[ParamSetRecord::ServoNickInvert] = values.servoNickInvert ? 1 : 0;

    // Built from zero, so bits without a matching entry in loops are cleared, whatever the record
    // held.
    std::uint8_t loops = 0;
    for (std::size_t bit = 0; bit < values.loops.size(); ++bit)
        if (values.loops[bit])
            loops |= static_cast<std::uint8_t>(1u << bit);
    record[ParamSetRecord::LoopConfig] = loops;

    std::vector<ParamMessage> errors;
    for (std::size_t i = 0; i < ParamControlTable::Count; ++i) {
        const ValueBox& box = values.boxes[i];
        std::uint8_t& byte = record[ParamControlTable::RecordByte(i)];
        // A selected entry is stored as its code and its text is not parsed: "Poti 3" is entry 2,
        // so 251 + 2 = 253.
        if (box.kind == ValueBoxKind::Choice && box.selected >= 0 && box.selected < ParamSetRecord::PotiCount) {
            byte = static_cast<std::uint8_t>(ParamSetRecord::FirstPotiCode + box.selected);
            continue;
        }
        if (auto v = ParseInteger(box.text)) {
            // Only the low eight bits are kept: 300 would be stored as 44 and -1 as 255.
            // CBStick_PExit limits the text beforehand.
            byte = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*v) & 0xFFu);
        } else {
            // The byte keeps what the record held (the value last received, loaded or taken), so the
            // write or save that follows sends a complete record without inventing a value.
            errors.push_back(ParamMessage{std::to_string(i), "Fehler in Wert", MsgIcon::None});
        }
    }
    return errors;
}

// The record is not const because a value byte of 255 is replaced in it too. paramSet must be set
// beforehand, as the caption shows it.
void RecordToControls(ParamSetRecord& record, ParamControlValues& values)
{
    values.name = record.name();
    values.caption = "Parametersatz " + std::to_string(values.paramSet) + " : " + values.name;

    for (std::size_t i = 0; i < ParamSetRecord::ChannelCount; ++i)
        values.channels[i] = ClampChannel(record[ParamSetRecord::ChannelNick + i]);

    for (std::size_t bit = 0; bit < 8; ++bit)
        values.globalConfig[bit] = (record[ParamSetRecord::GlobalConfig] >> bit) & 1u;

    values.servoNickInvert = record[ParamSetRecord::ServoNickInvert] != 0;

    for (std::size_t bit = 0; bit < values.loops.size(); ++bit)
        values.loops[bit] = (record[ParamSetRecord::LoopConfig] >> bit) & 1u;

    for (std::size_t i = 0; i < ParamControlTable::Count; ++i) {
        ValueBox& box = values.boxes[i];
        std::uint8_t& byte = record[ParamControlTable::RecordByte(i)];
        // 255 lies above the four Poti codes; left as it is, it would ask select for entry 255 -
        // 251 = 4, one past the end of the list.
        if (byte == 255)
            byte = ParamSetRecord::MaxValue;
        if (byte >= ParamSetRecord::FirstPotiCode) {
            if (box.kind == ValueBoxKind::Choice) {
                box.select(byte - ParamSetRecord::FirstPotiCode);
            } else {
                box.selected = -1;
                box.text = kPotiInNumberField;
            }
        } else {
            // Dropping the old selection matters: ControlsToRecord would otherwise store the
            // earlier Poti code instead of this number.
            box.selected = -1;
            box.text = std::to_string(byte);
        }
    }
}

// Lets digits and backspace through and returns a null character for a rejected key. A minus sign
// therefore cannot be typed.
char CBStick_PKeyPress(char key)
{
    const bool digit = key >= '0' && key <= '9';
    return (digit || key == '\b') ? key : '\0';
}

void CBStick_PExit(ValueBox& box)
{
    if (box.text.empty())
        box.text = "0";
    // A chosen Poti entry is valid although its text is no number, so it must leave before the
    // parse below.
    if (box.kind == ValueBoxKind::Choice && box.selected >= 0)
        return;
    // Text that is no number becomes the maximum, not 0, just like a number that is too large.
    const auto v = ParseInteger(box.text);
    if (!v || *v > ParamSetRecord::MaxValue)
        box.text = std::to_string(ParamSetRecord::MaxValue);
    else if (*v < 0)
        box.text = "0";  // a pasted negative number would otherwise reach the record as a Poti code
}

// Item 1 needs item 0, and item 4 needs item 3. Any answer but Yes leaves the combination as it
// was. Only the control values change, so the record follows with the next ControlsToRecord.
void CheckDependentFlags(ParamControlValues& values, Dialogs& dialogs)
{
    auto& item = values.globalConfig;
    if (item[1] && !item[0]) {
        const MsgAnswer a = dialogs.messageBox(
            "Hinweis",
            "'H\xF6henfunktion als Schalter' macht nur Sinn, wenn der 'H\xF6henregler' aktivert ist.\n\n"
            "H\xF6henregler aktiveren ?\n\nAlitude control not activated. Activate now?",
            MsgIcon::Question, MsgButtons::YesNo);
        if (a == MsgAnswer::Yes)
            item[0] = true;
    }
    if (item[4] && !item[3]) {
        const MsgAnswer a = dialogs.messageBox(
            "Hinweis",
            "'Kompass: Ausrichtung fest' macht nur Sinn, wenn der Kompass aktivert ist.\n\n"
            "Kompass aktiveren ?\n\nCompass not activated. Activate now ?",
            MsgIcon::Question, MsgButtons::YesNo);
        if (a == MsgAnswer::Yes)
            item[3] = true;
    }
}

// Text to LEDs: "5" lights LEDs 0 and 2. While the text is no number, the LEDs keep their last
// state.
void BitmaskChange(ParamControlValues& values, BitmaskRow row)
{
    const auto v = ParseInteger(bitmaskBoxOf(values, row).text);
    if (!v)
        return;
    auto& leds = ledsOf(values, row);
    for (std::size_t bit = 0; bit < leds.size(); ++bit)
        leds[bit] = (static_cast<std::uint32_t>(*v) >> bit) & 1u;
}

// LED to text, the reverse of BitmaskChange. A returned string is an error text to show; an empty
// result covers both a completed and an ignored click.
std::optional<std::string> BitmaskLedClick(ParamControlValues& values, BitmaskRow row, int bit)
{
    if (bit < 0 || bit > 7)
        return std::nullopt;
    ValueBox& box = bitmaskBoxOf(values, row);
    // Parsed before anything is toggled, so a failed parse leaves LED and text unchanged.
    const auto v = ParseInteger(box.text);
    if (!v) {
        // J16 ignores the click silently; J17 lets the conversion error through.
        if (row == BitmaskRow::J17)
            return InvalidIntegerText(box.text);
        return std::nullopt;
    }
    auto& leds = ledsOf(values, row);
    const std::uint32_t tag = 1u << bit;
    std::uint32_t b = static_cast<std::uint32_t>(*v);
    // The LED's new state decides the bit, and the other bits come from the text. With "5" and LED
    // 1 dark, a click lights it and gives 5 | 2 = 7.
    leds[static_cast<std::size_t>(bit)] = !leds[static_cast<std::size_t>(bit)];
    b = leds[static_cast<std::size_t>(bit)] ? (b | tag) : (b & ~tag);
    // Without this, a selected Poti entry would still override the new number in ControlsToRecord.
    box.selected = -1;
    box.text = std::to_string(b & 0xFFu);
    return std::nullopt;
}

}  // namespace rq
