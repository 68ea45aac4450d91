#include "platform/TerminalScreen.h"

#include <algorithm>

#include "platform/Cp1252.h"

namespace rq {

namespace {
// SGR 30-37 / 40-47, and their bright forms (bold, 90-97, 100-107); xterm's standard palette.
constexpr Rgb kNormalPalette[8] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5};
constexpr Rgb kBrightPalette[8] = {0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// Keeps the digit loop inside int: the largest intermediate value is 65535 * 10 + 9 = 655359.
// Cursor sums with a capped parameter cannot overflow either.
constexpr int kMaxParamValue = 65535;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kDel = 0x7F;

// Bytes from 0x80 up count as printable here, because Windows-1252 has characters there; inside an
// escape sequence feed() treats them differently.
constexpr bool isPrintable(std::uint8_t b) { return b >= 0x20 && b != kDel; }
}  // namespace

TerminalScreen::TerminalScreen(int columns, int rows)
    : columns_(std::clamp(columns, 1, MaxColumns)), rows_(std::clamp(rows, 1, MaxRows))
{
    for (int b = 0; b < 256; ++b)
        glyphs_[b] = Cp1252ToUnicode(static_cast<std::uint8_t>(b));
    // With the default 25 rows this gives 2025 lines. The ring gets its full size at once, and
    // only resize() replaces it.
    capacity_ = static_cast<std::size_t>(ScrollbackLines + rows_);
    cells_.assign(capacity_ * columns_, TerminalCell{});
}

void TerminalScreen::feed(std::string_view bytes)
{
    feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void TerminalScreen::feed(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    // Counted once per call, however many bytes arrive; an empty call leaves the count alone and
    // causes no repaint.
    ++changes_;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t b = data[i];
        if (state_ == State::Ground) {
            if (isPrintable(b)) {
                // Neighbouring printable bytes are collected first, so the parser state is tested
                // once per run and not once per character.
                std::size_t end = i + 1;
                while (end < size && isPrintable(data[end]))
                    ++end;
                printRun(data + i, end - i);
                i = end;
                continue;
            }
            ++i;
            if (b == kEsc) {
                state_ = State::Escape;
            } else if (b != kDel) {
                control(b);
            }
            continue;
        }

        // Tested before the general control handling below, since control characters inside such a
        // string must not move the cursor.
        if (state_ == State::ControlString) {
            // OSC, DCS, SOS, PM, APC: swallowed up to BEL or ST (ESC \).
            if (controlStringEsc_) {
                controlStringEsc_ = false;
                if (b == '\\') {
                    state_ = State::Ground;
                    ++i;
                } else {
                    // i is not advanced, so the next pass reads this byte in the Escape state:
                    // after ESC the byte '[' opens a CSI sequence as usual.
                    state_ = State::Escape;  // a new sequence begins; look at this byte again
                }
                continue;
            }
            ++i;
            // The order matters: the counter is raised only for bytes that are none of the four
            // special ones. 512 counted bytes are swallowed in the string; the 513th is swallowed
            // too and returns the parser to Ground.
            if (b == kEsc)
                controlStringEsc_ = true;
            else if (b == kBel || b == kCan || b == kSub || ++controlStringBytes_ > MaxControlStringBytes)
                state_ = State::Ground;
            continue;
        }

        ++i;
        // An ESC inside a sequence abandons it and starts another. Parameters already collected do
        // no harm, as '[' clears them.
        if (b == kEsc) {
            state_ = State::Escape;
            continue;
        }
        if (b == kCan || b == kSub) {
            state_ = State::Ground;
            continue;
        }
        if (b < 0x20) {
            control(b);  // C0 controls act in the middle of a sequence, as on a VT100
            continue;
        }
        if (b == kDel)
            continue;
        if (b >= 0x80) {
            state_ = State::Ground;  // not part of any sequence: the sequence is dropped with it
            continue;
        }

        // From here on b lies in 0x20..0x7E, which is why the branches below test only one end of
        // some ranges.
        switch (state_) {
        case State::Escape:
            if (b <= 0x2F) {
                state_ = State::EscapeIntermediate;
            } else if (b == '[') {
                // Must happen before the first parameter byte: digits are added onto whatever
                // params_ holds, and the flags decide whether the final byte is acted on.
                resetParams();
                state_ = State::Csi;
            } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
                controlStringBytes_ = 0;
                controlStringEsc_ = false;
                state_ = State::ControlString;
            } else {
                state_ = State::Ground;
                escapeFinal(b);
            }
            break;
        case State::EscapeIntermediate:
            // ESC ( B and the like: character sets and line sizes are not emulated.
            if (b >= 0x30)
                state_ = State::Ground;
            break;
        case State::Csi:
            if (b >= '0' && b <= '9') {
                if (csiIntermediate_) {
                    state_ = State::CsiIgnore;
                    break;
                }
                // A count of 0 means that no parameter was given; the first digit opens slot 0.
                // For "12;5" slot 0 goes 1, 12, then ';' opens slot 1, which becomes 5.
                if (paramCount_ == 0)
                    paramCount_ = 1;
                int& p = params_[paramCount_ - 1];
                p = std::min(p * 10 + (b - '0'), kMaxParamValue);
                paramStarted_ = true;
            } else if (b == ';') {
                // A ';' after the sixteenth parameter discards the whole sequence, which also
                // keeps the index into params_ within the array.
                if (csiIntermediate_ || paramCount_ == MaxParams) {
                    state_ = State::CsiIgnore;
                    break;
                }
                // A leading ';' stands for an empty first parameter: ESC [ ; 5 H yields 0 and 5,
                // which moves to row 0, column 4.
                if (paramCount_ == 0)
                    paramCount_ = 1;
                ++paramCount_;
                paramStarted_ = true;
            } else if (b >= 0x3C && b <= 0x3F) {
                // Private marker (ESC [ ? 25 l ...): allowed only first; such sequences are swallowed.
                if (paramStarted_ || csiPrivate_ || csiIntermediate_)
                    state_ = State::CsiIgnore;
                else
                    csiPrivate_ = true;
            } else if (b == ':') {
                state_ = State::CsiIgnore;
            } else if (b <= 0x2F) {
                csiIntermediate_ = true;
            } else {
                // Sequences with a private marker or an intermediate byte are read to their final
                // byte, so that nothing of them shows up as text, but are not carried out.
                state_ = State::Ground;
                if (!csiPrivate_ && !csiIntermediate_)
                    csiFinal(b);
            }
            break;
        case State::CsiIgnore:
            if (b >= 0x40)
                state_ = State::Ground;
            break;
        // Both states are dealt with above and leave by continue; the labels just complete the
        // switch.
        case State::Ground:
        case State::ControlString:
            break;
        }
    }
}

// Wrapping is delayed: on 90 columns the 90th character stays at column 89 and sets wrapPending_,
// and the 91st moves to the next line first. A line of exactly 90 characters followed by CR and LF
// therefore leaves no blank line behind.
void TerminalScreen::printRun(const std::uint8_t* data, std::size_t size)
{
    TerminalCell* row = screenLine(cursorRow_);
    const int last = columns_ - 1;
    for (std::size_t k = 0; k < size; ++k) {
        if (wrapPending_) {
            wrapPending_ = false;
            cursorCol_ = 0;
            lineFeed();
            // The line feed moved the cursor down or shifted the ring, so the old row pointer no
            // longer belongs to the cursor's line.
            row = screenLine(cursorRow_);
        }
        TerminalCell& c = row[cursorCol_];
        c.ch = glyphs_[data[k]];
        c.fg = fg_;
        c.bg = bg_;
        if (cursorCol_ == last)
            wrapPending_ = true;
        else
            ++cursorCol_;
    }
}

void TerminalScreen::control(std::uint8_t byte)
{
    switch (byte) {
    case 0x08:  // BS
        if (cursorCol_ > 0)
            --cursorCol_;
        wrapPending_ = false;
        break;
    case 0x09:  // TAB
        // Goes to the next multiple of 8, at most the last column: 3 gives 8, and 88 gives 89 on
        // 90 columns. With a wrap pending the cursor stays, so the wrap is kept.
        if (!wrapPending_)
            cursorCol_ = std::min((cursorCol_ / TabWidth + 1) * TabWidth, columns_ - 1);
        break;
    case 0x0A:  // LF (VT and FF act alike); the column stays, the system sends "\n\r"
    case 0x0B:
    case 0x0C:
        lineFeed();
        break;
    case 0x0D:  // CR
        cursorCol_ = 0;
        wrapPending_ = false;
        break;
    default:  // BEL and the other C0 controls
        break;
    }
}

void TerminalScreen::escapeFinal(std::uint8_t byte)
{
    switch (byte) {
    case '7':
        saved_ = SavedCursor{cursorRow_, cursorCol_, fg_, bg_, bold_, fgIndex_};
        break;
    case '8':
        moveCursor(saved_.row, saved_.col);
        fg_ = saved_.fg;
        bg_ = saved_.bg;
        bold_ = saved_.bold;
        fgIndex_ = saved_.fgIndex;
        break;
    case 'c':
        reset();
        break;
    default:  // not emulated: swallowed
        break;
    }
}

// A parameter of 0 counts as missing, so ESC [ 0 A moves up one row just like ESC [ A.
int TerminalScreen::param(int i, int fallback) const
{
    if (i >= paramCount_ || params_[i] == 0)
        return fallback;
    return params_[i];
}

void TerminalScreen::resetParams()
{
    params_.fill(0);
    paramCount_ = 0;
    paramStarted_ = false;
    csiPrivate_ = false;
    csiIntermediate_ = false;
}

void TerminalScreen::csiFinal(std::uint8_t byte)
{
    switch (byte) {
    case 'A':
        moveCursor(cursorRow_ - param(0, 1), cursorCol_);
        break;
    case 'B':
        // moveCursor() limits the target, so a large count stops at the bottom row and does not
        // scroll.
        moveCursor(cursorRow_ + param(0, 1), cursorCol_);
        break;
    case 'C':
        moveCursor(cursorRow_, cursorCol_ + param(0, 1));
        break;
    case 'D':
        moveCursor(cursorRow_, cursorCol_ - param(0, 1));
        break;
    case 'H':
    case 'f':
        // Positions arrive counted from 1 and are held from 0: ESC [ 5 ; 10 H means row 4, column
        // 9.
        moveCursor(param(0, 1) - 1, param(1, 1) - 1);
        break;
    case 'J':
        eraseDisplay(param(0, 0));
        break;
    case 'K':
        eraseLine(param(0, 0));
        break;
    case 'm':
        selectGraphicRendition();
        break;
    case 's':
        // Shares saved_ with ESC 7 but replaces just the position; the colours of the last ESC 7
        // stay for a later ESC 8.
        saved_.row = cursorRow_;
        saved_.col = cursorCol_;
        break;
    case 'u':
        moveCursor(saved_.row, saved_.col);
        break;
    default:  // not emulated: swallowed
        break;
    }
}

// Codes apply from left to right, yet 1;31 and 31;1 both end in bright red, since fgIndex_
// remembers the palette entry and bold_ the weight. A foreground with fgIndex_ -1 is not changed
// by bold.
void TerminalScreen::selectGraphicRendition()
{
    // resetParams() zeroed the array, so params_[0] reads as 0 even when no parameter came.
    const int count = std::max(paramCount_, 1);  // ESC [ m is ESC [ 0 m
    for (int i = 0; i < count; ++i) {
        const int p = params_[i];
        if (p == 0) {
            // Reset returns to the terminal's default colours (white on black), not to the
            // colour the program set last: the program sets its colour again before each coloured text.
            fg_ = DefaultForeground;
            bg_ = DefaultBackground;
            bold_ = false;
            fgIndex_ = -1;
        } else if (p == 1) {
            bold_ = true;
            if (fgIndex_ >= 0)
                fg_ = kBrightPalette[fgIndex_];
        } else if (p == 22) {
            bold_ = false;
            if (fgIndex_ >= 0)
                fg_ = kNormalPalette[fgIndex_];
        } else if (p >= 30 && p <= 37) {
            fgIndex_ = p - 30;
            fg_ = bold_ ? kBrightPalette[fgIndex_] : kNormalPalette[fgIndex_];
        } else if (p == 39) {
            fgIndex_ = -1;
            fg_ = DefaultForeground;
        } else if (p >= 40 && p <= 47) {
            bg_ = kNormalPalette[p - 40];
        } else if (p == 49) {
            bg_ = DefaultBackground;
        } else if (p >= 90 && p <= 97) {
            // Already bright, so it is kept out of the bold logic: a later 22 must not darken it.
            fgIndex_ = -1;
            fg_ = kBrightPalette[p - 90];
        } else if (p >= 100 && p <= 107) {
            bg_ = kBrightPalette[p - 100];
        } else if (p == 38 || p == 48) {
            // Extended colours are not emulated; skip their arguments so they are not read as codes.
            if (i + 1 < count && params_[i + 1] == 5)
                i += 2;
            else if (i + 1 < count && params_[i + 1] == 2)
                i += 4;
        }
    }
}

// Keeps the cursor on the screen for whatever row and column come in; printRun() and the erase
// methods index cells without a check of their own and rely on this.
void TerminalScreen::moveCursor(int row, int col)
{
    cursorRow_ = std::clamp(row, 0, rows_ - 1);
    cursorCol_ = std::clamp(col, 0, columns_ - 1);
    wrapPending_ = false;
}

void TerminalScreen::lineFeed()
{
    wrapPending_ = false;
    if (cursorRow_ == rows_ - 1)
        scrollUp();
    else
        ++cursorRow_;
}

void TerminalScreen::scrollUp()
{
    // The top screen line becomes the newest scroll-back line; when the scroll-back is full the
    // oldest line's slot is reused for the new bottom line. No allocation.
    if (history_ < ScrollbackLines)
        ++history_;
    else
        first_ = first_ + 1 == capacity_ ? 0 : first_ + 1;
    ++scrolled_;
    // Has to follow the index update, as the bottom row now maps to another slot. With 25 rows, a
    // full scroll-back and first_ going from 0 to 1, it is 1 + 2000 + 24 = 2025, which wraps to
    // slot 0, the oldest line's.
    eraseCells(rows_ - 1, 0, columns_);
}

// Clears columns from up to but not including to. Blanks take the current colours, so erasing
// after ESC [ 44 m paints the area blue.
void TerminalScreen::eraseCells(int row, int from, int to)
{
    TerminalCell* line = screenLine(row);
    std::fill(line + from, line + to, TerminalCell{U' ', fg_, bg_});
}

// Mode 0 erases from the cursor to the end, mode 1 from the start through the cursor's own cell
// (hence the + 1), mode 2 the whole screen. Other modes do nothing; cursor and scroll-back are
// left alone.
void TerminalScreen::eraseDisplay(int mode)
{
    if (mode == 0) {
        eraseCells(cursorRow_, cursorCol_, columns_);
        for (int r = cursorRow_ + 1; r < rows_; ++r)
            eraseCells(r, 0, columns_);
    } else if (mode == 1) {
        for (int r = 0; r < cursorRow_; ++r)
            eraseCells(r, 0, columns_);
        eraseCells(cursorRow_, 0, cursorCol_ + 1);
    } else if (mode == 2) {
        for (int r = 0; r < rows_; ++r)
            eraseCells(r, 0, columns_);
    }
}

void TerminalScreen::eraseLine(int mode)
{
    if (mode == 0)
        eraseCells(cursorRow_, cursorCol_, columns_);
    else if (mode == 1)
        eraseCells(cursorRow_, 0, cursorCol_ + 1);
    else if (mode == 2)
        eraseCells(cursorRow_, 0, columns_);
}

void TerminalScreen::setTextColour(Rgb colour)
{
    fg_ = colour & 0xFFFFFF;
    // Detaches the colour from the palette, so that a later bold on or off does not replace it.
    fgIndex_ = -1;
}

void TerminalScreen::clear()
{
    // The parser starts afresh too: what the program writes after a clear must not complete a
    // sequence the device left unfinished.
    std::fill(cells_.begin(), cells_.end(), TerminalCell{U' ', fg_, bg_});
    first_ = 0;
    history_ = 0;
    cursorRow_ = 0;
    cursorCol_ = 0;
    wrapPending_ = false;
    state_ = State::Ground;
    ++changes_;
}

void TerminalScreen::reset()
{
    fg_ = DefaultForeground;
    bg_ = DefaultBackground;
    bold_ = false;
    fgIndex_ = -1;
    saved_ = SavedCursor{};
    // Comes after the colours are restored, because erasing fills the cells with fg_ and bg_.
    eraseDisplay(2);
    moveCursor(0, 0);
    state_ = State::Ground;
    ++changes_;
}

void TerminalScreen::resize(int columns, int rows)
{
    columns = std::clamp(columns, 1, MaxColumns);
    rows = std::clamp(rows, 1, MaxRows);
    if (columns == columns_ && rows == rows_)
        return;

    // Screen lines worth keeping: up to the cursor's line or the last line with text on it.
    int keep = cursorRow_ + 1;
    // Searches upwards from the bottom and stops at the first row with text; rows holding just
    // coloured blanks may be lost.
    for (int r = rows_ - 1; r >= keep; --r) {
        const TerminalCell* line = screenLine(r);
        if (std::any_of(line, line + columns_, [](const TerminalCell& c) { return c.ch != U' '; })) {
            keep = r + 1;
            break;
        }
    }
    // Example: 25 rows, cursor on row 24, 1998 scroll-back lines, new height 20. Then keep is 25,
    // pushUp 5, newHistory 2000, dropped 3 and copied 2020, which covers the old 2023 lines
    // without the oldest three.
    const int pushUp = std::max(0, keep - rows);
    const int newHistory = std::min(history_ + pushUp, ScrollbackLines);
    const int dropped = history_ + pushUp - newHistory;
    const int copied = newHistory + std::min(keep, rows);

    const std::size_t newCapacity = static_cast<std::size_t>(ScrollbackLines + rows);
    std::vector<TerminalCell> cells(newCapacity * columns, TerminalCell{U' ', fg_, bg_});
    const int width = std::min(columns, columns_);
    // Unrolls the ring so that the oldest kept line lands in slot 0. line() still needs the old
    // cells_, first_, capacity_ and columns_, so these change only after the loop.
    for (int k = 0; k < copied; ++k) {
        const TerminalCell* from = line(dropped + k);
        std::copy(from, from + width, cells.begin() + static_cast<std::ptrdiff_t>(k) * columns);
    }

    cells_ = std::move(cells);
    capacity_ = newCapacity;
    columns_ = columns;
    rows_ = rows;
    first_ = 0;
    history_ = newHistory;
    scrolled_ += static_cast<std::uint64_t>(pushUp);
    // Needs the new columns_ and rows_ for its limits. A cursor above the pushed-out lines gives a
    // negative row and ends on row 0.
    moveCursor(cursorRow_ - pushUp, cursorCol_);
    saved_.row = std::clamp(saved_.row - pushUp, 0, rows_ - 1);
    saved_.col = std::min(saved_.col, columns_ - 1);
    ++changes_;
}

std::string TerminalScreen::lineText(int index) const
{
    const TerminalCell* cells = line(index);
    std::string out;
    out.reserve(static_cast<std::size_t>(columns_));
    for (int c = 0; c < columns_; ++c) {
        const int byte = UnicodeToCp1252(cells[c].ch);
        // A result of 0 for a character other than U+0000 is taken as having no Windows-1252 byte
        // and becomes '?'.
        out += (byte == 0 && cells[c].ch != 0) ? '?' : static_cast<char>(byte);
    }
    // On a blank line the search returns npos, and npos + 1 is 0, so the whole string is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string TerminalScreen::rowText(int row) const
{
    return lineText(history_ + row);
}

}  // namespace rq
