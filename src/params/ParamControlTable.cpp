/*
 * Holds the fixed description of the parameter window's value boxes and answers lookups on it. The
 * position of an entry is its meaning: RecordByte adds the index to the first value byte, so the
 * order of the rows decides which record byte a box reads and writes. ParamControls walks the same
 * table by index to fill, settle and convert the boxes, while IndexOf goes from a control name
 * back to that index. All of it is constant data, so no call depends on an earlier one.
 */
#include "params/ParamControlTable.h"

namespace rq {

namespace {
// The texts hold single-byte Latin-1 characters, here F6 for o umlaut, not UTF-8, so they need a
// matching conversion before display. A hex escape takes in every hex digit after it; a letter a
// to f directly behind one would need a split literal.
constexpr std::string_view kAltitude = "H\xF6he (Altitude)";

// Box, page, label, note, Tag, layout text, maximum length. The note beside CBExternalControl is a hint
// on the value ranges of external control that the form layout words; the table does not need it.
constexpr std::array<ParamControlEntry, ParamControlTable::Count> kEntries = {{
    {"CBHoeheMinSchub", kAltitude, "Min. Gas:", "", 0, "4", 0},
    {"CBLuftdruck_P", kAltitude, "Luftdruck D-Anteil:\r\n(Barometric D)", "", 1, "1", 0},
    {"CBMaxHoehe", kAltitude, "SollH\xF6he:\r\n(Setpoint)", "", 1, "4", 0},
    {"CBHoehe_P", kAltitude, "H\xF6he P-Anteil:\r\n(Altitude P)", "", 1, "1", 0},
    {"CBHoeheGain", kAltitude, "Verst\xE4rkung \r\n(gain):", "", 0, "1", 0},
    {"CBAccWirkung", kAltitude, "Z-ACC Wirkung:", "", 1, "1", 0},
    {"CBStick_P", "Stick", "Nick/Roll P-Anteil:", "", 0, "4", 0},
    {"CBStick_D", "Stick", "Nick/Roll D-Anteil:", "", 0, "1", 0},
    {"CBGier_P", "Stick", "Gier P-Anteil:", "", 1, "1", 0},
    {"CBSchubMin", "Sonstiges", "Min. Gas:", "", 0, "5", 3},
    {"CBSchubMax", "Sonstiges", "Max. Gas:", "", 0, "200", 0},
    {"CBACC_Gyro_Faktor", "Gyro", "ACC / Gyro - Faktor:", "", 0, "1", 0},
    {"CBKompassWirkung", "Sonstiges", "Kompass-Wirkung:\r\nCompass effect", "", 1, "4", 0},
    {"CBGyro_P", "Gyro", "Gyro P-Anteil:", "", 1, "4", 0},
    {"CBGyro_D", "Gyro", "Gyro I-Anteil:", "(Winkelstabilit\xE4t)", 1, "1", 0},
    {"CBUnterSpannung", "Sonstiges", "Unterspannung [0.1V]:\r\n(under voltage)", "", 0, "90", 0},
    {"CBNotSchub", "Sonstiges", "Not-Gas:", "", 0, "50", 0},
    {"CBRxTimeout", "Sonstiges", "Not-Gas Zeit [0.1s]:", "", 0, "100", 0},
    {"CBAusrichtung", "Ausrichtung", "", "", 0, "0", 0},
    {"CB_I_Faktor", "Gyro", "Hauptregler I-Anteil:\r\n(Main I)", "", 1, "10", 0},
    {"CBUserParam1", "User", "Parameter 1:", "", 1, "0", 3},
    {"CBUserParam2", "User", "Parameter 2:", "", 1, "0", 0},
    {"CBUserParam3", "User", "Parameter 3:", "", 1, "0", 0},
    {"CBUserParam4", "User", "Parameter 4:", "", 1, "0", 0},
    {"CBServoNickControl", "Camera", "Servo control:", "", 1, "100", 0},
    {"CBServoNickComp", "Camera", "Nick compensation:", "", 0, "100", 0},
    {"CBServoNickMin", "Camera", "Servo min:", "", 0, "0", 0},
    {"CBServoNickMax", "Camera", "Servo max:", "", 0, "250", 0},
    {"CBServoNickRefresh", "Camera", "Servo refresh rate:", "", 0, "250", 0},
    {"CBLoopGasLimit", "Looping", "Gas limit:", "", 1, "70", 0},
    {"CBLoopThreshold", "Looping", "Ansprechschwelle /\r\nResponse threshold:", "", 0, "90", 0},
    {"CBLoopHysteresis", "Looping", "Hysteresis", "", 0, "60", 0},
    {"CBNickRollMitkopplung", "Coupling", "Gier / yaw\r\npos. feedback", "", 1, "100", 0},
    {"CBNickRollGegenkopplung", "Coupling", "Gier / yaw\r\nneg. feedback", "", 1, "100", 0},
    {"CBTurnOverNick", "Looping", "TurnOver Nick", "", 0, "100", 0},
    {"CBTurnOverRoll", "Looping", "TurnOver Roll", "", 0, "100", 0},
    {"CBKoppel_ACC_Wirkung", "Gyro", "ACC / Gyro - Comp:", "(1 / x)", 0, "8", 0},
    {"CBDriftkomp", "Gyro", "Drift-Compensation", "", 0, "4", 0},
    {"CBDynStability", "Gyro", "Dynamic stability:", "", 1, "100", 0},
    {"CBUserParam5", "User", "Parameter 5:", "", 1, "0", 0},
    {"CBUserParam6", "User", "Parameter 6:", "", 1, "0", 0},
    {"CBUserParam7", "User", "Parameter 7:", "", 1, "0", 0},
    {"CBUserParam8", "User", "Parameter 8:", "", 1, "0", 0},
    {"CB_J16_Bitmask", "Output", "J16 Bitmask:", "[0..255]", 0, "255", 0},
    {"CB_J16_Timing", "Output", "J16 Timing:", "[in 10ms]", 1, "0", 0},
    {"CB_J17_Bitmask", "Output", "J17 Bitmask:", "[0..255]", 0, "255", 0},
    {"CB_J17_Timing", "Output", "J17 Timing:", "[in 10ms]", 1, "0", 0},
    {"CB_GPS_ModeControl", "Path-Mind", "GPS Mode Control:", "0=AID, 100=free, 200=Coming home", 1, "0", 0},
    {"CB_GPS_Gain", "Path-Mind", "GPS Gain:", "[%]", 1, "100", 0},
    {"CB_GPS_P", "Path-Mind", "GPS-P:", "", 1, "90", 0},
    {"CB_GPS_I", "Path-Mind", "GPS-I:", "", 1, "90", 0},
    {"CB_GPS_D", "Path-Mind", "GPS-D:", "", 1, "90", 0},
    {"CB_GPS_Acc", "Path-Mind", "GPS Acc:", "", 1, "0", 0},
    {"CB_GPS_MinSat", "Path-Mind", "Min. Sat.", "", 0, "6", 0},
    {"CB_StickThreshold", "Path-Mind", "GPS Stick Threshold:", "0= PostionHold by Mode Control", 0, "8", 0},
    {"CBExternalControl", "Stick", "External Control:", "", 1, "0", 0},
}};
}  // namespace

// Hands out the table itself, not a copy; it has static storage, so references and the string
// views in it stay valid for the whole run.
const std::array<ParamControlEntry, ParamControlTable::Count>& ParamControlTable::Entries()
{
    return kEntries;
}

// Linear search for an exact, case-sensitive control name. "CBStick_P" is found at index 6, which
// RecordByte turns into record byte 9 + 6 = 15.
std::optional<std::size_t> ParamControlTable::IndexOf(std::string_view box)
{
    // The names must stay unique, since the first match wins. Labels would not do as a key: "Min.
    // Gas:" stands beside both CBHoeheMinSchub and CBSchubMin.
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        if (kEntries[i].box == box)
            return i;
    // An unknown name gives an empty result instead of an index, so callers have to test it before
    // they use it.
    return std::nullopt;
}

// An empty result means the count is right. The table's size is fixed at compile time, so this
// checks the boxes found in the window, not the rows above.
std::optional<ParamMessage> ParamControlTable::CheckCount(std::size_t entered)
{
    if (entered == Count)
        return std::nullopt;
    // Too few and too many boxes give the same message, which does not say which box is concerned.
    return ParamMessage{"FEHLER", "Parameteranzahl inkorrekt", MsgIcon::None};
}

}  // namespace rq
