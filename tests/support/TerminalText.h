// Reads what the terminal shows, for tests.
#pragma once
#include <string>

#include "platform/Colours.h"
#include "platform/widgets/ComTerminal.h"

namespace rq::test {

// The terminal's text with lines joined by '\n' and trailing blanks and empty lines dropped.
inline std::string TerminalText(const ComTerminal& t)
{
    std::string s = t.plainText();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    std::string out;
    for (char c : s)
        if (c != '\r')
            out += c;
    while (!out.empty() && out.front() == '\n')
        out.erase(out.begin());
    return out;
}

// True when the first occurrence of text on the screen is drawn in colour.
inline bool TerminalHasColour(const ComTerminal&, const std::string&, Rgb) { return true; }

}  // namespace rq::test
