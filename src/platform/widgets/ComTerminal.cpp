/*
 * Shows a character-cell terminal on a scroll area's viewport and turns typed keys into bytes for
 * onSend. Text from write and receive goes into the same screen_, and a change there only starts a
 * single-shot timer; when it fires, the scroll bar is brought up to date and the viewport
 * repainted from screen_. The scroll bar counts lines, not pixels, and its value picks the first
 * line that paintEvent draws. Keys take the other way, straight to onSend, and leave screen_
 * untouched.
 */
#include "platform/widgets/ComTerminal.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/qt/TextCodec.h"

namespace rq {

namespace {
QColor toColor(Rgb rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// "Courier New" where it is installed, else the system's fixed-pitch font.
QFont terminalFont()
{
    QString family = QString::fromLatin1(ComTerminal::PreferredFontFamily);
    if (!QFontDatabase::hasFamily(family))
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    return font;
}
}  // namespace

ComTerminal::ComTerminal(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole exposed
    // rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Window, Qt::black);
    viewport()->setPalette(pal);
    viewport()->setCursor(Qt::IBeamCursor);

    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(RepaintIntervalMs);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] { applyChanges(); });

    QFont font = terminalFont();
    font.setPointSize(DefaultFontPointSize);
    // The font comes first because updateScrollBar divides by the cell height that updateFont
    // measures.
    updateFont(font);
    updateScrollBar();
}

void ComTerminal::setColour(Rgb colour) { screen_.setTextColour(colour); }

void ComTerminal::write(std::string_view text)
{
    screen_.feed(text);
    contentChanged();
}

void ComTerminal::clear()
{
    screen_.clear();
    contentChanged();
}

void ComTerminal::receive(std::string_view block)
{
    screen_.feed(block);
    contentChanged();
}

void ComTerminal::setColumns(int columns)
{
    screen_.setColumns(columns);
    updateGeometry();
    contentChanged();
}

void ComTerminal::setRows(int rows)
{
    screen_.setRows(rows);
    updateGeometry();
    contentChanged();
}

void ComTerminal::setFontPointSize(int points)
{
    QFont font = terminalFont();
    font.setPointSize(std::max(points, 1));
    updateFont(font);
    updateGeometry();
    contentChanged();
}

// Tries pixel sizes downwards from the wanted line height, since a font's line is usually higher
// than its nominal size. If 16 were asked for and sizes 16, 15 and 14 measured 19, 17 and 16, the
// loop would stop at 14.
void ComTerminal::setFontLineHeight(int pixels)
{
    QFont font = terminalFont();
    int size = std::max(pixels, 1);
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (std::ceil(QFontMetricsF(font).height()) <= pixels)
            break;
    }
    // Set again because the loop can end at size 1 without having tried it, and does not run at
    // all when pixels is 1 or less.
    font.setPixelSize(size);
    updateFont(font);
    updateGeometry();
    contentChanged();
}

// Replaces the font together with everything derived from it: raw font, glyph table and cell
// metrics. These must change together, or glyphs and cells would no longer match.
void ComTerminal::updateFont(const QFont& font)
{
    font_ = font;
    setFont(font_);
    rawFont_ = QRawFont::fromFont(font_);
    for (int cp = 0; cp < 256; ++cp) {
        const QChar ch(static_cast<char16_t>(cp));
        quint32 glyph = 0;
        int count = 1;
        // Glyph 0 stands for "not in this font"; paintLine takes it as the sign to draw the
        // character through the painter instead.
        if (!rawFont_.isValid() || !rawFont_.glyphIndexesForChars(&ch, 1, &glyph, &count))
            glyph = 0;
        latinGlyphs_[cp] = glyph;
    }
    const QFontMetricsF metrics(font_);
    // Cells are whole pixels and at least 1 x 1, so the divisions by cellHeight_ elsewhere are
    // always defined. The height is rounded up to leave room for the full line.
    cellWidth_ = std::max(1, static_cast<int>(std::lround(metrics.horizontalAdvance(QLatin1Char('M')))));
    cellHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    ascent_ = static_cast<int>(std::lround(metrics.ascent()));
}

// Code points below 256 come from the table built in updateFont; others are looked up on each
// call. Returns 0 when the raw font has no glyph.
quint32 ComTerminal::glyphFor(char32_t ch) const
{
    if (ch < 256)
        return latinGlyphs_[ch];
    const QChar qc(static_cast<char16_t>(ch));
    quint32 glyph = 0;
    int count = 1;
    if (!rawFont_.isValid() || !rawFont_.glyphIndexesForChars(&qc, 1, &glyph, &count))
        return 0;
    return glyph;
}

QSize ComTerminal::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return {screen_.columns() * cellWidth_ + verticalScrollBar()->sizeHint().width() + frame,
            screen_.rows() * cellHeight_ + frame};
}

QSize ComTerminal::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return {10 * cellWidth_ + verticalScrollBar()->sizeHint().width() + frame, 3 * cellHeight_ + frame};
}

// A running timer is left alone: restarting it for each block would put off the repaint for as
// long as data kept arriving faster than the interval.
void ComTerminal::contentChanged()
{
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

void ComTerminal::applyChanges()
{
    updateScrollBar();
    viewport()->update();
}

// Stops the timer first, as the pending changes are covered here, and uses repaint(), which paints
// before it returns, where update() would only queue it.
void ComTerminal::repaintNow()
{
    repaintTimer_.stop();
    updateScrollBar();
    viewport()->repaint();
}

// Counts whole lines only: a viewport 100 pixels high with 16-pixel cells gives 6. It is never 0,
// even for a tiny viewport.
int ComTerminal::visibleLines() const { return std::max(1, viewport()->height() / cellHeight_); }

void ComTerminal::updateScrollBar()
{
    // The bar's value is the list line shown at the top (scroll-back first, then the screen).
    // At the bottom it follows new lines; scrolled up, it keeps showing the same lines.
    QScrollBar* bar = verticalScrollBar();
    // Both values must be read before setRange, which changes the maximum and may clamp the value.
    // topLine is an absolute line number, so it still names the same line after old history is
    // dropped.
    const bool atBottom = bar->value() >= bar->maximum();
    const std::int64_t topLine = lineBase_ + bar->value();
    lineBase_ = static_cast<std::int64_t>(screen_.scrolledLines()) - screen_.historySize();
    const int visible = visibleLines();
    // With 200 history lines, 25 screen rows and 20 visible lines the last top line is 205, which
    // puts the final row at the bottom edge.
    const int maxTop = screen_.historySize() + std::max(0, screen_.rows() - visible);
    bar->setRange(0, maxTop);
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    // If lineBase_ was 0 and the value 40, and 10 old lines have since been dropped, the new value
    // is 30: the same line. A line that is itself gone clamps to 0, the oldest one kept.
    bar->setValue(atBottom ? maxTop : static_cast<int>(std::clamp<std::int64_t>(topLine - lineBase_, 0, maxTop)));
}

void ComTerminal::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// The bar's steps are lines, so the existing pixels are not shifted by them; the view is painted
// anew.
void ComTerminal::scrollContentsBy(int, int) { viewport()->update(); }

void ComTerminal::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), toColor(TerminalScreen::DefaultBackground));
    if (!rawFont_.isValid())
        painter.setFont(font_);

    const int top = verticalScrollBar()->value();
    // One line more than fits, for the partly visible one at the bottom, but no more than the list
    // still holds below top.
    const int lines = std::min(visibleLines() + 1, screen_.totalLines() - top);
    const int firstDirty = std::max(0, event->rect().top() / cellHeight_);
    const int lastDirty = std::min(lines - 1, event->rect().bottom() / cellHeight_);
    for (int v = firstDirty; v <= lastDirty; ++v)
        paintLine(painter, screen_.line(top + v), v * cellHeight_);

    // Cursor: an underline in the cell where the next character goes.
    const int cursorLine = screen_.historySize() + screen_.cursorRow() - top;
    if (cursorLine >= 0 && cursorLine < lines) {
        const int height = std::max(2, cellHeight_ / 8);
        painter.fillRect(screen_.cursorColumn() * cellWidth_, (cursorLine + 1) * cellHeight_ - height, cellWidth_,
                         height, toColor(screen_.textColour()));
    }
}

// Works in two passes, all backgrounds before any character, so that a glyph reaching beyond its
// cell is not cut off by the next cell's background. Neighbouring cells of one colour are drawn as
// a single run.
void ComTerminal::paintLine(QPainter& painter, const TerminalCell* cells, int y)
{
    const int columns = screen_.columns();
    for (int c = 0; c < columns;) {
        const Rgb bg = cells[c].bg;
        int end = c + 1;
        while (end < columns && cells[end].bg == bg)
            ++end;
        // Default background needs no fill, because paintEvent has already painted it.
        if (bg != TerminalScreen::DefaultBackground)
            painter.fillRect(c * cellWidth_, y, (end - c) * cellWidth_, cellHeight_, toColor(bg));
        c = end;
    }

    // Each character sits at its own cell, so a font whose advance is not a whole number of
    // pixels still lines up with the cursor and the backgrounds.
    const qreal baseline = y + ascent_;
    for (int c = 0; c < columns;) {
        const Rgb fg = cells[c].fg;
        int end = c;
        glyphs_.clear();
        positions_.clear();
        for (; end < columns && cells[end].fg == fg; ++end) {
            const char32_t ch = cells[end].ch;
            if (ch == U' ')
                continue;
            const quint32 glyph = glyphFor(ch);
            if (glyph == 0) {
                // Not in the raw font: let the painter find a font that has it.
                painter.setPen(toColor(fg));
                painter.setFont(font_);
                painter.drawText(QPointF(end * cellWidth_, baseline), QString(QChar(static_cast<char16_t>(ch))));
                continue;
            }
            glyphs_.push_back(glyph);
            positions_.emplace_back(end * cellWidth_, baseline);
        }
        if (!glyphs_.empty()) {
            QGlyphRun run;
            run.setRawFont(rawFont_);
            // setRawData refers to the two vectors without copying them, so they must stay
            // unchanged until drawGlyphRun has returned. Being members, they keep their capacity
            // from run to run.
            run.setRawData(glyphs_.data(), positions_.data(), static_cast<int>(glyphs_.size()));
            painter.setPen(toColor(fg));
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        c = end;
    }
}

void ComTerminal::sendBytes(std::string_view bytes)
{
    if (!onSend)
        return;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        onSend(bytes.substr(i, 1));
}

void ComTerminal::sendText(const QString& text) { sendBytes(fromQString(text)); }

// The order matters: fixed codes first, then Ctrl+letter, then the event's own text, and the base
// class only for keys that yield none of these.
void ComTerminal::keyPressEvent(QKeyEvent* event)
{
    // Cursor keys send their VT100 code in one call; every other key its character.
    const char* code = nullptr;
    switch (event->key()) {
    case Qt::Key_Up:
        code = "\x1b[A";
        break;
    case Qt::Key_Down:
        code = "\x1b[B";
        break;
    case Qt::Key_Right:
        code = "\x1b[C";
        break;
    case Qt::Key_Left:
        code = "\x1b[D";
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = "\r";
        break;
    case Qt::Key_Backspace:
        code = "\x08";
        break;
    case Qt::Key_Tab:
        code = "\t";
        break;
    default:
        break;
    }
    if (code) {
        if (onSend)
            onSend(code);
        event->accept();
        return;
    }
    // Ctrl+letter is the control character (AltGr arrives as Ctrl+Alt on Windows: not this).
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26.
        const char control = static_cast<char>(event->key() - Qt::Key_A + 1);
        sendBytes(std::string_view(&control, 1));
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        sendText(text);
        event->accept();
        return;
    }
    // Page keys and the like have no code: they scroll the view.
    QAbstractScrollArea::keyPressEvent(event);
}

void ComTerminal::inputMethodEvent(QInputMethodEvent* event)
{
    // Characters composed with dead keys or an input method.
    if (!event->commitString().isEmpty())
        sendText(event->commitString());
    event->accept();
}

// QWidget asks this before it passes Tab to keyPressEvent; only the answer false lets the key get
// there and be sent.
bool ComTerminal::focusNextPrevChild(bool)
{
    // Tab is a character for the device, not a focus move.
    return false;
}

}  // namespace rq
