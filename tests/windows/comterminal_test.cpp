// The terminal widget: typed keys out through onSend, program text and received data painted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "platform/widgets/ComTerminal.h"

using namespace rq;

namespace {

// Each test gets its own terminal and its own empty list. Input goes in as Qt events or through
// write and receive. What comes out is read from `sent` for the keyboard side and from
// terminal.screen() or a grabbed image for the display side.
struct TerminalFixture : ::testing::Test {
    ComTerminal terminal;
    std::vector<std::string> sent;
    void SetUp() override
    {
        // Each call adds one entry, so the tests see how the bytes were split between calls and
        // not just their total.
        terminal.onSend = [this](std::string_view bytes) { sent.emplace_back(bytes); };
    }
    // sendEvent delivers straight to the widget and returns when it is handled, so the terminal
    // needs neither focus nor a visible window. The release is sent too: a key that sent its bytes
    // on both events would show up twice.
    void press(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&terminal, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(&terminal, &up);
    }
    // The size hint is applied before showing, so the column count and font must be set before
    // this call.
    void showTerminal()
    {
        terminal.resize(terminal.sizeHint());
        terminal.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&terminal));
    }
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    // One entry for each expected onSend call. An empty list means the key must send nothing.
    std::vector<std::string> bytes;
};

TEST_F(TerminalFixture, KeysSendTheirBytesOneCharacterAtATime)
{
    // The text decides where there is any: Ctrl+Alt+Q carrying "@" sends "@". Without text the key
    // decides: Ctrl+C gives 0x03 and the arrows give ESC [ A to D. Text goes out as Windows-1252,
    // where U+20AC is 0x80, and U+4E2D has no byte there and becomes "?".
    const KeyCase cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", {"a"}},
        {"capital", Qt::Key_A, Qt::ShiftModifier, "A", {"A"}},
        {"digit", Qt::Key_5, Qt::NoModifier, "5", {"5"}},
        {"Enter sends CR only", Qt::Key_Return, Qt::NoModifier, "\r", {"\r"}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {"\r"}},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {"\x08"}},
        {"Tab stays in the terminal", Qt::Key_Tab, Qt::NoModifier, "\t", {"\t"}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)), {"\x1b"}},
        {"up", Qt::Key_Up, Qt::NoModifier, "", {"\x1b[A"}},
        {"down", Qt::Key_Down, Qt::NoModifier, "", {"\x1b[B"}},
        {"right", Qt::Key_Right, Qt::NoModifier, "", {"\x1b[C"}},
        {"left", Qt::Key_Left, Qt::NoModifier, "", {"\x1b[D"}},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "", {"\x03"}},
        {"AltGr on Windows is Ctrl+Alt with text", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@", {"@"}},
        {"umlaut as Windows-1252", Qt::Key_Odiaeresis, Qt::NoModifier, QString(QChar(0xF6)), {"\xF6"}},
        {"euro sign", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), {"\x80"}},
        {"no Windows-1252 byte", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x4E2D)), {"?"}},
        {"two characters in one event", Qt::Key_unknown, Qt::NoModifier, "ab", {"a", "b"}},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", {}},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", {}},
    };
    for (const KeyCase& c : cases) {
        // All cases share one terminal, so bytes left from the case before would be counted again.
        sent.clear();
        press(c.key, c.mods, c.text);
        EXPECT_EQ(sent, c.bytes) << c.name;
    }
    // No local echo.
    EXPECT_EQ(terminal.screen().rowText(0), "");
    // An echo that only moved the cursor would leave the row empty, so the column is checked as
    // well.
    EXPECT_EQ(terminal.screen().cursorColumn(), 0);
}

TEST_F(TerminalFixture, QTestKeyClicksReachOnSend)
{
    QTest::keyClicks(&terminal, "at");
    QTest::keyClick(&terminal, Qt::Key_Return);
    QTest::keyClick(&terminal, Qt::Key_Left);
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "t", "\r", "\x1b[D"}));
}

TEST_F(TerminalFixture, ComposedCharactersAreSent)
{
    QInputMethodEvent event;
    // Composed text arrives in an input method event without a key press, so it takes another way
    // in than the key table. U+00E9 is the single byte 0xE9 in Windows-1252.
    event.setCommitString(QString(QChar(0xE9)));
    QApplication::sendEvent(&terminal, &event);
    EXPECT_EQ(sent, (std::vector<std::string>{"\xE9"}));
}

TEST_F(TerminalFixture, KeysWithoutAReceiverAreDropped)
{
    // Calling an empty std::function throws, so the widget has to test it before sending. A letter
    // and an arrow cover both text keys and escape sequences.
    terminal.onSend = nullptr;
    QTest::keyClick(&terminal, Qt::Key_A);
    QTest::keyClick(&terminal, Qt::Key_Up);
    EXPECT_EQ(terminal.screen().rowText(0), "");
}

TEST_F(TerminalFixture, ProgramTextAndReceivedDataShareTheScreen)
{
    terminal.setColour(InfoColour);
    // The line feed and carriage return put the cursor at row 1, column 0. "OK " then fills
    // columns 0 to 2, "device" 3 to 8 and "!" column 9, which is where the colours are read below.
    terminal.write("\n\rOK ");
    terminal.setColour(PlainColour);
    // The escape sequence takes no cell; it only changes the colour of what follows it.
    terminal.receive("device\x1b[31m!");
    EXPECT_EQ(terminal.screen().rowText(1), "OK device!");
    EXPECT_EQ(terminal.screen().cell(1, 0).fg, InfoColour);
    EXPECT_EQ(terminal.screen().cell(1, 3).fg, PlainColour);
    EXPECT_EQ(terminal.screen().cell(1, 9).fg, 0xCD0000u);
    terminal.clear();
    EXPECT_EQ(terminal.screen().rowText(1), "");
    EXPECT_EQ(terminal.screen().historySize(), 0);
}

TEST_F(TerminalFixture, StartsAt90By25AndTakesTheFirstShowSize)
{
    EXPECT_EQ(terminal.columns(), 90);
    EXPECT_EQ(terminal.rows(), 25);
    // Worked out at run time, because the machine may not have Courier New; the system's fixed
    // font is then expected.
    const QString expectedFamily = QFontDatabase::hasFamily("Courier New")
                                       ? QString("Courier New")
                                       : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(terminal.font().family(), expectedFamily);
    EXPECT_TRUE(QFontInfo(terminal.font()).fixedPitch());
    // Written before the font and column changes, to show that they keep the screen's content.
    terminal.write("keep me");
    const int narrowWidth = terminal.sizeHint().width();
    terminal.setFontPointSize(8);
    terminal.setColumns(96);
    EXPECT_EQ(terminal.fontPointSize(), 8);
    EXPECT_EQ(terminal.columns(), 96);
    EXPECT_EQ(terminal.screen().rowText(0), "keep me");
    // The hint is the grid plus the scroll bar and both frame edges. With a cell 5 pixels wide,
    // the grid part would be 480.
    EXPECT_EQ(terminal.sizeHint().width(), 96 * terminal.cellSize().width() +
                                               terminal.verticalScrollBar()->sizeHint().width() +
                                               2 * terminal.frameWidth());
    EXPECT_GT(narrowWidth, 0);
}

// Does the cell at (column, row) of the viewport image hold a pixel close to the colour?
bool cellHasColour(const QImage& image, QSize cell, int column, int row, QColor colour)
{
    // Scans the cell's pixel rectangle. For cells of 5 by 10 pixels, column 1 in row 19 covers x 5
    // to 9 and y 190 to 199.
    for (int y = row * cell.height(); y < (row + 1) * cell.height(); ++y)
        for (int x = column * cell.width(); x < (column + 1) * cell.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Smoothed glyph edges blend with the background, so each channel may be off by up to
            // 39: a green of 216 still matches 255, 215 does not.
            if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
                std::abs(p.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

TEST_F(TerminalFixture, PaintsCharactersInTheirColours)
{
    terminal.setFontPointSize(8);
    terminal.setColumns(96);
    showTerminal();
    terminal.setColour(InfoColour);
    terminal.write("MMMM");
    terminal.setColour(PlainColour);
    terminal.write("\n\rWWWW\x1b[44m  \x1b[0m\x1b[s\x1b[20;1H\xC4\x80\x1b[u");
    terminal.repaintNow();
    const QImage image = terminal.viewport()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QSize cell = terminal.cellSize();
    EXPECT_TRUE(cellHasColour(image, cell, 1, 0, QColor(0, 255, 0)));
    // The later switch to the plain colour must not recolour text already on the screen.
    EXPECT_FALSE(cellHasColour(image, cell, 1, 0, QColor(255, 255, 255)));
    EXPECT_TRUE(cellHasColour(image, cell, 1, 1, QColor(255, 255, 255)));
    EXPECT_FALSE(cellHasColour(image, cell, 1, 1, QColor(0, 255, 0)));
    // Column 4 holds a space, so one pixel inside it is pure background and can be compared
    // exactly.
    EXPECT_EQ(image.pixelColor(4 * cell.width() + 1, cell.height() + 1), QColor(0x00, 0x00, 0xEE));
    EXPECT_TRUE(cellHasColour(image, cell, 0, 19, QColor(255, 255, 255)));
    EXPECT_TRUE(cellHasColour(image, cell, 1, 19, QColor(255, 255, 255)));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
}

TEST_F(TerminalFixture, ScrollBarFollowsTheBottomUntilTheUserScrollsUp)
{
    showTerminal();
    QScrollBar* bar = terminal.verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        terminal.receive("\n\rline " + std::to_string(i));
    // The repaint timer brings the bar up to date without a forced repaint.
    QTRY_COMPARE(bar->maximum(), terminal.screen().historySize());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(terminal.screen().lineText(bar->value()), "line 75");

    // Moving the bar off its maximum ends the following; the view must then stay on its text while
    // lines arrive.
    bar->setValue(10);
    const std::string shown = terminal.screen().lineText(bar->value());
    for (int i = 100; i < 130; ++i)
        terminal.receive("\n\rline " + std::to_string(i));
    terminal.repaintNow();
    // Compares the text on top, not the bar's number, since what the user is reading must not
    // move.
    EXPECT_EQ(terminal.screen().lineText(bar->value()), shown);

    // Back at the maximum, the view follows new lines again.
    bar->setValue(bar->maximum());
    terminal.receive("\n\rnewest");
    terminal.repaintNow();
    EXPECT_EQ(bar->value(), bar->maximum());
    // The value is the top visible line, so adding rows() - 1 gives the bottom one.
    EXPECT_EQ(terminal.screen().lineText(bar->value() + terminal.rows() - 1), "newest");
    (void)terminal.viewport()->grab();
}

}  // namespace
