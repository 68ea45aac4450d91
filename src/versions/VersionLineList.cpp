/*
 * Cuts release-list text into lines in one forward pass; reads past the last line give empty text.
 */
#include "versions/VersionLineList.h"

namespace rq {

std::vector<std::string> VersionLineList::SplitLines(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = p;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n')
            ++e;
        out.emplace_back(text.substr(p, e - p));
        p = e;
        if (p < text.size() && text[p] == '\r')
            ++p;
        // Not an "else": CR LF counts as one break, so "a\r\n\r\nb" gives "a", "", "b".
        if (p < text.size() && text[p] == '\n')
            ++p;
    }
    return out;
}

const std::string& VersionLineList::at(std::size_t i) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return i < lines_.size() ? lines_[i] : empty;
}

}  // namespace rq
