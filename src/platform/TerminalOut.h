// Where program text for the terminal goes: coloured pieces of Windows-1252 text.
#pragma once
#include <string_view>

#include "platform/Colours.h"

namespace rq {

class TerminalOut {
public:
    virtual ~TerminalOut() = default;
    // Text colour for everything written after this call (program text and received text).
    virtual void setColour(Rgb colour) = 0;
    // Interpreted exactly like received data (VT100/ANSI, CR, LF, wrapping).
    virtual void write(std::string_view text) = 0;
    virtual void clear() = 0;

    // One coloured piece: colour, text, back to PlainColour.
    void put(std::string_view text, Rgb colour)
    {
        setColour(colour);
        write(text);
        setColour(PlainColour);
    }
};

}  // namespace rq
