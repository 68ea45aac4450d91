// The terminal's screen model: a VT100/ANSI byte parser driving a cell grid with scroll-back.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colours.h"

namespace rq {

struct TerminalCell {
    char32_t ch = U' ';
    Rgb fg = PlainColour;
    Rgb bg = 0x000000;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

class TerminalScreen {
public:
    static constexpr int DefaultColumns = 90;
    static constexpr int DefaultRows = 25;
    // Lines kept above the screen; the oldest line drops out when a new one would exceed it.
    static constexpr int ScrollbackLines = 2000;
    static constexpr int MaxColumns = 1000;
    static constexpr int MaxRows = 500;
    static constexpr Rgb DefaultForeground = PlainColour;
    static constexpr Rgb DefaultBackground = 0x000000;
    static constexpr int TabWidth = 8;
    // An unterminated OSC/DCS string is given up after this many bytes, so noise cannot swallow
    // the device's text for good.
    static constexpr int MaxControlStringBytes = 512;

    explicit TerminalScreen(int columns = DefaultColumns, int rows = DefaultRows);

    // Interprets bytes (Windows-1252 text with control sequences); a sequence may span calls.
    void feed(std::string_view bytes);
    void feed(const std::uint8_t* data, std::size_t size);

    // Foreground for the characters that follow, received or written by the program.
    void setTextColour(Rgb colour);
    Rgb textColour() const { return fg_; }
    Rgb backgroundColour() const { return bg_; }

    // Screen and scroll-back emptied, cursor home, parser back in its ground state; colours kept.
    void clear();
    // ESC c: screen erased, colours and saved cursor back to their defaults; scroll-back kept.
    void reset();

    // Content is kept: lines are cut or padded, never re-flowed; when rows shrink, lines above the
    // cursor move into the scroll-back.
    void resize(int columns, int rows);
    void setColumns(int columns) { resize(columns, rows_); }
    void setRows(int rows) { resize(columns_, rows); }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorCol_; }

    // Screen cell, row 0 at the top of the screen; row and column must lie on the screen.
    const TerminalCell& cell(int row, int column) const { return screenLine(row)[column]; }
    // Text of a screen row as Windows-1252 bytes, trailing blanks removed.
    std::string rowText(int row) const;

    // Scroll-back and screen as one list: lines 0 .. historySize()-1 are the scroll-back (oldest
    // first), then the screen rows; each line holds columns() cells.
    int historySize() const { return history_; }
    int totalLines() const { return history_ + rows_; }
    const TerminalCell* line(int index) const { return &cells_[ringIndex(index) * columns_]; }
    std::string lineText(int index) const;

    // Lines that ever scrolled off the top of the screen (dropped ones too): lets a view that
    // shows the scroll-back keep its place while new lines arrive.
    std::uint64_t scrolledLines() const { return scrolled_; }
    // Grows on every change of content, cursor or size; a view repaints when it differs.
    std::uint64_t changeCount() const { return changes_; }

private:
    enum class State : std::uint8_t { Ground, Escape, EscapeIntermediate, Csi, CsiIgnore, ControlString };
    static constexpr int MaxParams = 16;

    struct SavedCursor {
        int row = 0;
        int col = 0;
        Rgb fg = DefaultForeground;
        Rgb bg = DefaultBackground;
        bool bold = false;
        int fgIndex = -1;
    };

    std::size_t ringIndex(int line) const
    {
        std::size_t i = first_ + static_cast<std::size_t>(line);
        return i >= capacity_ ? i - capacity_ : i;
    }
    TerminalCell* screenLine(int row) { return &cells_[ringIndex(history_ + row) * columns_]; }
    const TerminalCell* screenLine(int row) const { return &cells_[ringIndex(history_ + row) * columns_]; }

    void printRun(const std::uint8_t* data, std::size_t size);
    void control(std::uint8_t byte);
    void escapeFinal(std::uint8_t byte);
    void csiFinal(std::uint8_t byte);
    void selectGraphicRendition();
    void lineFeed();
    void scrollUp();
    void eraseCells(int row, int from, int to);
    void eraseDisplay(int mode);
    void eraseLine(int mode);
    void moveCursor(int row, int col);
    int param(int i, int fallback) const;
    void resetParams();

    int columns_;
    int rows_;
    std::size_t capacity_ = 0;  // lines in the ring: scroll-back plus screen
    std::vector<TerminalCell> cells_;
    std::size_t first_ = 0;  // ring index of line 0 (the oldest scroll-back line)
    int history_ = 0;

    int cursorRow_ = 0;
    int cursorCol_ = 0;
    bool wrapPending_ = false;  // the last column was written; the next character wraps first
    Rgb fg_ = DefaultForeground;
    Rgb bg_ = DefaultBackground;
    bool bold_ = false;
    int fgIndex_ = -1;  // palette colour 0..7 chosen by SGR 30-37 (bold brightens it), else -1
    SavedCursor saved_;

    State state_ = State::Ground;
    std::array<int, MaxParams> params_{};
    int paramCount_ = 0;
    bool paramStarted_ = false;
    bool csiPrivate_ = false;
    bool csiIntermediate_ = false;
    bool escIntermediate_ = false;
    int controlStringBytes_ = 0;
    bool controlStringEsc_ = false;

    std::array<char32_t, 256> glyphs_{};
    std::uint64_t scrolled_ = 0;
    std::uint64_t changes_ = 0;
};

}  // namespace rq
