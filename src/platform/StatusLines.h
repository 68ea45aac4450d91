// The monitor's four display lines (LCD_Zeile1..4) that device operations also write.
#pragma once
#include <string_view>

namespace rq {

class StatusLines {
public:
    virtual ~StatusLines() = default;
    // index 0..3 is LCD_Zeile1..LCD_Zeile4; text is Windows-1252.
    virtual void setLine(int index, std::string_view text) = 0;
};

}  // namespace rq
