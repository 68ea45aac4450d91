// The parameter window's controls as plain values, and the rules that tie them to the parameter-set record.
//
// The window copies its widgets into ParamControlValues, runs a rule, and copies the values back; it
// keeps no rule of its own.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/ParamControlTable.h"
#include "params/ParamMessage.h"
#include "params/ParamSetRecord.h"
#include "platform/Dialogs.h"

namespace rq {

// The caption until the first set is shown.
inline constexpr std::string_view ParamWindowCaption = "Rotorquadra Parametereinstellungen";

// The channel spin edits in record order (bytes 0..7), their layout values, and their range.
inline constexpr std::array<std::string_view, ParamSetRecord::ChannelCount> ChannelSpinNames = {
    "SE_Nick", "SE_Roll", "SE_Gas", "SE_GIER", "SE_Poti1", "SE_Poti2", "SE_Poti3", "SE_Poti4"};
inline constexpr std::array<int, ParamSetRecord::ChannelCount> ChannelSpinLayoutValues = {3, 4, 1, 2, 5, 6, 7, 8};
inline constexpr int MinChannel = 1;
inline constexpr int MaxChannel = 8;

// The loop arrows in bit order of record byte 65.
inline constexpr std::array<std::string_view, 4> LoopArrowNames = {"LoopUp", "LoopDown", "LoopLeft", "LoopRight"};

// One value box: a combo box that is either a choice box with the list "Poti 1".."Poti 4" or a plain
// number field.
struct ValueBox {
    ValueBoxKind kind = ValueBoxKind::Choice;
    std::string text;
    int selected = -1;  // list entry 0..3 selected (choice box only), -1 none

    void select(int entry);  // selects a list entry and shows its text
    bool operator==(const ValueBox&) const = default;
};

struct ParamControlValues {
    std::array<int, ParamSetRecord::ChannelCount> channels{};  // ChannelSpinNames, in record order
    std::array<bool, 8> globalConfig{};                        // CBGlobalConfig items 0..7
    bool servoNickInvert = false;                              // ChkServoNickInvert
    std::array<bool, 4> loops{};                               // LoopArrowNames lit
    std::string name;                                          // EName
    std::array<ValueBox, ParamControlTable::Count> boxes;      // in the order of ParamControlTable
    std::array<bool, 8> j16Leds{};                             // J16_0..J16_7 lit
    std::array<bool, 8> j17Leds{};                             // J17_0..J17_7 lit
    int paramSet = 1;                                          // SE_ParamSet
    std::string caption;                                       // the window caption

    // As the form layout builds the window: every box still a choice box with its layout text,
    // the channels' layout values, name "leer", nothing checked or lit, set 1.
    static ParamControlValues FromLayout();
    bool operator==(const ParamControlValues&) const = default;
};

// Each time the window is shown: every Tag 0 box becomes a plain number field (its list emptied).
// A "Poti" entry selected in such a box cannot stay; it becomes "127", as a number field shows a
// Poti code.
void SettleBoxKinds(ParamControlValues& values);

// A channel spin edit shows a value outside 1..8 as the nearer bound.
int ClampChannel(int value);

// Fills the whole record from the controls except bytes 67..70. A box whose text is no integer keeps
// its record byte and asks for "Fehler in Wert" (caption: its entry number); the result lists these
// messages in box order, and the caller goes on with the complete record.
std::vector<ParamMessage> ControlsToRecord(const ParamControlValues& values, ParamSetRecord& record);

// Shows the record in the controls and sets the caption. A value byte of 255 becomes 250 in the record
// too. The output LEDs are not refreshed here (see BitmaskChange).
void RecordToControls(ParamSetRecord& record, ParamControlValues& values);

// Key filter of the value boxes (all but CBAusrichtung) for a typed character: the key, or 0 when it
// is discarded. Only the digits and backspace pass; keys that type no character never reach it.
char CBStick_PKeyPress(char key);

// Exit rule of the value boxes (all but CBAusrichtung): corrects the text of the box that is left.
void CBStick_PExit(ValueBox& box);

// Before a write or a save: the two "Hinweis" questions about configuration items that need another.
void CheckDependentFlags(ParamControlValues& values, Dialogs& dialogs);

enum class BitmaskRow { J16, J17 };

// CB_J16_BitmaskChange / CB_J17_BitmaskChange: the row's LEDs show the bits of the box's integer;
// a text that is no integer leaves them as they are.
void BitmaskChange(ParamControlValues& values, BitmaskRow row);

// J16_7Click / J17_7Click for the LED of bit 0..7: toggles it and sets or clears its bit in the box.
// When the box holds no integer nothing changes; in the J17 row the result then carries the
// conversion's error text, which the window hands to the application's standard exception display.
std::optional<std::string> BitmaskLedClick(ParamControlValues& values, BitmaskRow row, int bit);

}  // namespace rq
