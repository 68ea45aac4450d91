/*
 * Records terminal output as a list of coloured pieces, which the text getters join again in the
 * order written.
 */
#include "platform/fake/RecordingTerminal.h"

namespace rq {

void RecordingTerminal::write(std::string_view text)
{
    // Neighbouring writes in one colour are merged: "a" then "b" gives a single piece "ab".
    if (!pieces.empty() && pieces.back().colour == colour_)
        pieces.back().text.append(text);
    else
        pieces.push_back({colour_, std::string(text)});
}

void RecordingTerminal::clear()
{
    pieces.clear();
    ++clears;
}

std::string RecordingTerminal::text() const
{
    std::string out;
    for (const auto& p : pieces)
        out += p.text;
    return out;
}

std::string RecordingTerminal::textIn(Rgb colour) const
{
    std::string out;
    for (const auto& p : pieces)
        if (p.colour == colour)
            out += p.text;
    return out;
}

}  // namespace rq
