// The ISP programmer's output as the terminal gets it: arbitrary bytes in arbitrary chunks, each given
// its carriage returns and written in the programmer's colour, between the program's own coloured
// lines; now and then the terminal is resized or cleared. The screen model must stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "main/IspProgrammer.h"
#include "platform/Colours.h"
#include "platform/TerminalScreen.h"

using namespace rq;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

void RequireSound(const TerminalScreen& screen)
{
    Require(screen.cursorRow() >= 0 && screen.cursorRow() < screen.rows());
    Require(screen.cursorColumn() >= 0 && screen.cursorColumn() < screen.columns());
    Require(screen.historySize() >= 0 && screen.historySize() <= TerminalScreen::ScrollbackLines);
    Require(screen.totalLines() == screen.historySize() + screen.rows());
    for (int row = 0; row < screen.rows(); ++row)
        Require(screen.rowText(row).size() <= static_cast<std::size_t>(screen.columns()));
}

// Every line feed of the programmer's output reaches the terminal after a carriage return, and
// nothing but carriage returns is added.
void RequireCarriageReturns(std::string_view in, std::string_view out, bool crBefore)
{
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\n')
            Require(i > 0 ? out[i - 1] == '\r' : crBefore);
    auto withoutCr = [](std::string_view text) {
        std::string rest;
        for (const char c : text)
            if (c != '\r')
                rest += c;
        return rest;
    };
    Require(withoutCr(in) == withoutCr(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One screen for all inputs, brought back to its starting state: building its scroll-back for
    // every input would take most of the run.
    static TerminalScreen screen;
    screen.resize(TerminalScreen::DefaultColumns, TerminalScreen::DefaultRows);
    screen.reset();
    screen.clear();
    bool afterCr = false;
    // Resizing and clearing rewrite the whole scroll-back: a few of them per input keep the runs quick.
    int rewrites = 0;
    // Pieces: a control byte, then (for output) a length byte and that many bytes of output.
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t op = data[at++];
        switch (op % 8) {
        case 0:  // the program's own text, as the flashing writes it
            screen.setTextColour(AlertColour);
            screen.feed("\n\rABBRUCH.\n\r");
            screen.setTextColour(PlainColour);
            break;
        case 1:
            if (++rewrites <= 4)
                screen.resize(1 + op / 8 % 16 * 7, 1 + op / 128 * 40);
            break;
        case 2:
            if (++rewrites <= 4)
                screen.clear();
            afterCr = false;
            break;
        default: {
            const std::size_t n = at < size ? std::min<std::size_t>(data[at++], size - at) : 0;
            const std::string_view chunk(reinterpret_cast<const char*>(data + at), n);
            at += n;
            const bool crBefore = afterCr;
            const std::string out = WithCarriageReturns(chunk, afterCr);
            RequireCarriageReturns(chunk, out, crBefore);
            screen.setTextColour(InfoColour);
            screen.feed(out);
            screen.setTextColour(PlainColour);
            break;
        }
        }
        RequireSound(screen);
    }
    // The scroll-back's oldest and newest lines (a full pass over it would dominate the run).
    for (const int i : {0, screen.historySize() - 1})
        if (i >= 0)
            Require(screen.lineText(i).size() <= static_cast<std::size_t>(screen.columns()));
    return 0;
}
