// A TerminalOut that records every piece with its colour, for tests.
#pragma once
#include <string>
#include <vector>

#include "platform/TerminalOut.h"

namespace rq {

class RecordingTerminal : public TerminalOut {
public:
    struct Piece {
        Rgb colour;
        std::string text;
    };
    void setColour(Rgb colour) override { colour_ = colour; }
    void write(std::string_view text) override;
    void clear() override;

    // Everything written since the last clear, without colours.
    std::string text() const;
    // Text written in the given colour, concatenated.
    std::string textIn(Rgb colour) const;
    Rgb colour() const { return colour_; }
    std::vector<Piece> pieces;
    int clears = 0;

private:
    Rgb colour_ = PlainColour;
};

}  // namespace rq
