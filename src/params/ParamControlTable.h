// The 56 value boxes of the parameter window in record order: entry i shows record byte 9 + i.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "params/ParamMessage.h"
#include "params/ParamSetRecord.h"

namespace rq {

// Tag 1: a choice box that keeps its list "Poti 1".."Poti 4"; Tag 0: a plain number field (its list
// is emptied and its drop-down removed each time the window is shown).
enum class ValueBoxKind { Choice, Number };

struct ParamControlEntry {
    std::string_view box;         // control name
    std::string_view page;        // caption of the page it lies on
    std::string_view label;       // label beside it ("" for none)
    std::string_view note;        // short text next to it ("" for none)
    int tag;                      // 1 choice box, 0 plain number field
    std::string_view layoutText;  // text in the form layout
    std::size_t maxLength;        // characters the box accepts; 0 = any number

    ValueBoxKind kind() const { return tag == 1 ? ValueBoxKind::Choice : ValueBoxKind::Number; }
};

// The list entries of every box, value codes 251..254.
inline constexpr std::array<std::string_view, 4> PotiEntryTexts = {"Poti 1", "Poti 2", "Poti 3", "Poti 4"};

class ParamControlTable {
public:
    static constexpr std::size_t Count = ParamSetRecord::ValueCount;
    // The box that no key filter or exit rule serves; its page is never shown.
    static constexpr std::size_t AusrichtungEntry = ParamSetRecord::Ausrichtung - ParamSetRecord::FirstValue;
    static constexpr std::size_t J16BitmaskEntry = ParamSetRecord::J16Bitmask - ParamSetRecord::FirstValue;
    static constexpr std::size_t J17BitmaskEntry = ParamSetRecord::J17Bitmask - ParamSetRecord::FirstValue;

    static const std::array<ParamControlEntry, Count>& Entries();
    static std::size_t RecordByte(std::size_t entry) { return ParamSetRecord::FirstValue + entry; }
    static std::optional<std::size_t> IndexOf(std::string_view box);

    // The window enters the boxes it finds in the table's order and checks how many it entered:
    // any count but 56 asks for "Parameteranzahl inkorrekt" (caption "FEHLER", no icon); it goes on.
    static std::optional<ParamMessage> CheckCount(std::size_t entered);
};

}  // namespace rq
