// Reads what the terminal shows (scroll-back and screen), for tests.
#pragma once
#include <string>

#include "platform/Colours.h"
#include "platform/widgets/ComTerminal.h"

namespace rq::test {

// The terminal's lines joined by '\n', without trailing blanks and without empty lines at the ends.
inline std::string TerminalText(const ComTerminal& t)
{
    const TerminalScreen& s = t.screen();
    std::string out;
    for (int i = 0; i < s.totalLines(); ++i) {
        out += s.lineText(i);
        out += '\n';
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    while (!out.empty() && out.front() == '\n')
        out.erase(out.begin());
    return out;
}

// True when every character of the first occurrence of text is drawn in colour.
inline bool TerminalHasColour(const ComTerminal& t, const std::string& text, Rgb colour)
{
    const TerminalScreen& s = t.screen();
    for (int i = 0; i < s.totalLines(); ++i) {
        const std::string line = s.lineText(i);
        const auto pos = line.find(text);
        if (pos == std::string::npos)
            continue;
        const TerminalCell* cells = s.line(i);
        for (std::size_t k = 0; k < text.size(); ++k)
            if (cells[pos + k].fg != colour)
                return false;
        return true;
    }
    return false;
}

}  // namespace rq::test
