// Display-line replies mapped to the PC's characters, and the monitor's own line texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/DisplayMirror.h"

namespace rq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a payload the length of a display line, filled with blanks; longer text would be cut.
Bytes Line(const std::string& text)
{
    Bytes b(text.begin(), text.end());
    b.resize(DisplayLineLength, ' ');
    return b;
}

TEST(DisplayMirror, CharacterMapping)
{
    struct Case {
        const char* what;
        std::string device;
        std::string shown;
    };
    // Five device bytes are translated: DF to B0, E2 to DF, E1 to E4, EF to F6 and F5 to FC. DF is
    // the result of one rule and the input of another, so each byte may be mapped just once; a
    // second pass would turn a sharp s into a degree sign. The literals around "e" are split
    // because a hex escape would otherwise swallow that letter as another digit.
    const std::vector<Case> cases = {
        {"degree after 23", "23\xDF", "23\xB0"},
        {"sharp s",
         "Stra\xE2"
         "e",
         "Stra\xDF"
         "e"},
        {"PC's own sharp s shows as degree", "\xDF", "\xB0"},
        {"a o u umlauts", "\xE1\xEF\xF5", "\xE4\xF6\xFC"},
        {"percent stays", "50%", "50%"},
        {"other bytes pass", "\x7F\x80\xFF\x01 Az", "\x7F\x80\xFF\x01 Az"},
        {"PC's own umlauts pass unchanged", "\xE4\xF6\xFC", "\xE4\xF6\xFC"},
    };
    for (const auto& c : cases) {
        // The blanks that Line adds come back unchanged, so the expected text is filled to the
        // same length.
        std::string expected = c.shown;
        expected.resize(DisplayLineLength, ' ');
        const auto update = ReceiveDisplayLine(2, Line(c.device));
        // Stops the test here, since reading an empty optional below would be undefined.
        ASSERT_TRUE(update.has_value()) << c.what;
        EXPECT_EQ(update->line, 2u) << c.what;
        EXPECT_EQ(update->text, expected) << c.what;
    }
}

TEST(DisplayMirror, MapsEveryByteOnce)
{
    int changed = 0;
    // An int counter, because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b)
        changed += MapDisplayChar(static_cast<std::uint8_t>(b)) != b;
    // Matches the five translations in the table above, so no further byte is changed unnoticed.
    EXPECT_EQ(changed, 5);
}

TEST(DisplayMirror, TakesExactlyTwentyCharacters)
{
    // Sixty bytes running through the alphabet: the first twenty are A to T, so the expected text
    // shows both where the line starts and where it is cut.
    Bytes payload(60, 'x');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>('A' + i % 26);
    const auto update = ReceiveDisplayLine(0, payload);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->text, "ABCDEFGHIJKLMNOPQRST");
    // A short payload (never from the frame reader, whose buffer is large) leaves blanks, not garbage.
    const auto shortLine = ReceiveDisplayLine(3, Bytes{'H', 'i'});
    ASSERT_TRUE(shortLine);
    EXPECT_EQ(shortLine->line, 3u);
    // Two letters and eighteen blanks.
    EXPECT_EQ(shortLine->text, "Hi                  ");
}

TEST(DisplayMirror, LineIndexFourOrMoreIsIgnored)
{
    for (int line : {4, 5, 26, 255})
        EXPECT_FALSE(ReceiveDisplayLine(static_cast<std::uint8_t>(line), Line("text")).has_value()) << line;
    // The counterpart: all four valid lines are accepted and keep their number.
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(ReceiveDisplayLine(static_cast<std::uint8_t>(line), Line("t"))->line, static_cast<std::size_t>(line));
}

TEST(DisplayMirror, SituationTexts)
{
    // The situation selects the text of the third line, and the mode selects the banner in the
    // first.
    struct Case {
        DisplaySituation situation;
        std::uint8_t mode;
        DisplayLines lines;
    };
    // Created differs from Shown: it has no banner, and its text is one blank shorter, 19
    // characters instead of 20.
    const std::vector<Case> cases = {
        {DisplaySituation::Created, DeviceModeMulticopter, {"", "", " keine Displaydaten", ""}},
        {DisplaySituation::Shown, DeviceModeMulticopter, {"--= Rotorquadra  =--", "", " keine Displaydaten ", ""}},
        {DisplaySituation::NoConnection,
         DeviceModeMulticopter,
         {"--= Rotorquadra  =--", "", "  Keine Verbindung  ", ""}},
        {DisplaySituation::AddressChanged,
         DeviceModeMulticopter,
         {"--= Rotorquadra  =--", "", " Verbinde...        ", ""}},
        {DisplaySituation::Shown, DeviceModePlc, {"--=== Voltrino ===--", "", " keine Displaydaten ", ""}},
        {DisplaySituation::NoConnection, DeviceModePlc, {"--=== Voltrino ===--", "", "  Keine Verbindung  ", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SituationLines(c.situation, c.mode), c.lines);
    // The texts the device's display would show fill its twenty cells.
    for (const char* text :
         {DisplayBanner, PlcDisplayBanner, DisplayTextNoData, DisplayTextNoConnection, DisplayTextConnecting})
        EXPECT_EQ(std::string(text).size(), DisplayLineLength) << text;
}

} // namespace
} // namespace rq
