// The parameter-set record and its controls: value codes, box rules, name, channels, LEDs, questions.
#include <gtest/gtest.h>

#include <set>

#include "params/ParamControlTable.h"
#include "params/ParamControls.h"
#include "params/ParamSetRecord.h"
#include "platform/fake/ScriptedDialogs.h"

using namespace rq;

namespace {

constexpr std::size_t kChoice = 24;  // CBServoNickControl, Tag 1
constexpr std::size_t kNumber = 10;  // CBSchubMax, Tag 0

// The window as the user sees it: built from the layout, then shown once.
struct Shown : ::testing::Test {
    // GoogleTest builds a new fixture object for each test, so what one test types or loads never
    // reaches the next. SettleBoxKinds runs in SetUp because the layout alone leaves number fields
    // as choice boxes, and the rule that turns 252 into 127 in kNumber needs the settled kind.
    ParamControlValues values = ParamControlValues::FromLayout();
    ParamSetRecord record;
    void SetUp() override { SettleBoxKinds(values); }

    // A received set that RecordToControls and ControlsToRecord carry through unchanged.
    static ParamSetRecord plainSet()
    {
        ParamSetRecord r;
        // Gives the bytes 0 to 7 the channels 8 down to 1. All are distinct and lie within 1..8,
        // so two swapped channels would be noticed and the range limit changes none of them.
        for (std::size_t i = 0; i < 8; ++i)
            r[i] = static_cast<std::uint8_t>(8 - i);
        r[ParamSetRecord::GlobalConfig] = 0xA5;
        // The remainder keeps each value at 250 or less, below the codes 251 to 255 that loading
        // or number fields would alter. Since 251 is prime, the 56 values are also distinct, so a
        // value written to a wrong box shows up. Entry 7, for example, gets 259 % 251 = 8.
        for (std::size_t i = 0; i < ParamControlTable::Count; ++i)
            r[ParamControlTable::RecordByte(i)] = static_cast<std::uint8_t>((i * 37) % 251);
        // Uses only the low four bits, one per loop box. A set high bit would be lost on the way
        // back, as the 0xF5 in the loops test shows.
        r[ParamSetRecord::LoopConfig] = 0x0A;
        // Must be 1 and not just nonzero: the flag passes through a bool and is written back as 1.
        r[ParamSetRecord::ServoNickInvert] = 1;
        r.setName("Quad 1");
        return r;
    }
};

}  // namespace

TEST(ParamControlTable, HoldsTheFiftySixBoxesOnceEachAndChecksTheCount)
{
    const auto& entries = ParamControlTable::Entries();
    std::set<std::string_view> names;
    int choices = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        names.insert(entries[i].box);
        // IndexOf has to return the position itself, which also fails for the second of two
        // entries with the same box name.
        EXPECT_EQ(ParamControlTable::IndexOf(entries[i].box), i);
        // A choice box has tag 1 and a number field tag 0, so the sum of the tags counts the
        // choice boxes: 31 of 56, which leaves 25 number fields.
        choices += entries[i].tag;
    }
    EXPECT_EQ(names.size(), 56u);
    EXPECT_EQ(choices, 31);
    EXPECT_EQ(entries[ParamControlTable::AusrichtungEntry].box, "CBAusrichtung");
    EXPECT_EQ(entries[ParamControlTable::J16BitmaskEntry].box, "CB_J16_Bitmask");
    EXPECT_EQ(entries[ParamControlTable::J17BitmaskEntry].box, "CB_J17_Bitmask");
    EXPECT_EQ(ParamControlTable::RecordByte(55), 64u);

    // No value means the count is right. One box too few and one too many give the same message,
    // so the check is for equality and not for a minimum.
    EXPECT_EQ(ParamControlTable::CheckCount(56), std::nullopt);
    const ParamMessage wrong{"FEHLER", "Parameteranzahl inkorrekt", MsgIcon::None};
    EXPECT_EQ(ParamControlTable::CheckCount(55), wrong);
    EXPECT_EQ(ParamControlTable::CheckCount(57), wrong);
}

TEST(ParamControlValues, LayoutAndShowingSettleTheKindsOfTheBoxes)
{
    ParamControlValues v = ParamControlValues::FromLayout();
    EXPECT_EQ(v.caption, "Rotorquadra Parametereinstellungen");
    EXPECT_EQ(v.name, "leer");
    EXPECT_EQ(v.channels, (std::array<int, 8>{3, 4, 1, 2, 5, 6, 7, 8}));
    EXPECT_EQ(v.boxes[kNumber].text, "200");
    EXPECT_EQ(v.boxes[kNumber].kind, ValueBoxKind::Choice);  // every box has its list at first

    // Puts "Poti 2" into a box that is still a choice box but belongs to a number field. Settling
    // must then drop the selection and replace the text with 127, the same result as loading the
    // code 252 into a settled number field.
    v.boxes[kNumber].select(1);  // a set that arrived before the first showing
    SettleBoxKinds(v);
    EXPECT_EQ(v.boxes[kNumber], (ValueBox{ValueBoxKind::Number, "127", -1}));
    EXPECT_EQ(v.boxes[kChoice].kind, ValueBoxKind::Choice);
    for (std::size_t i = 0; i < ParamControlTable::Count; ++i)
        EXPECT_EQ(v.boxes[i].kind, ParamControlTable::Entries()[i].kind()) << i;
}

TEST_F(Shown, ValueCodesInChoiceBoxesAndNumberFields)
{
    // One round trip of a single byte: the value received, the text and list index the box then
    // shows (-1 for no list item), and the value written back.
    struct Case {
        std::size_t entry;
        std::uint8_t received;
        const char* shown;
        int selected;
        std::uint8_t sentBack;
    };
    // In a choice box, codes from 251 select the item code - 251, so 254 gives index 3, "Poti 4".
    // A number field has no such items and shows 127 for 252 or 253. The code 255 ends as 250 in
    // both kinds, because it is replaced before the kind matters.
    const Case cases[] = {
        {kChoice, 0, "0", -1, 0},          {kChoice, 250, "250", -1, 250},   {kChoice, 251, "Poti 1", 0, 251},
        {kChoice, 252, "Poti 2", 1, 252},  {kChoice, 254, "Poti 4", 3, 254}, {kChoice, 255, "250", -1, 250},
        {kNumber, 100, "100", -1, 100},    {kNumber, 252, "127", -1, 127},   {kNumber, 255, "250", -1, 250},
        {ParamControlTable::AusrichtungEntry, 45, "45", -1, 45},
        {ParamControlTable::AusrichtungEntry, 253, "127", -1, 127},
        {ParamControlTable::J16BitmaskEntry, 255, "250", -1, 250},
        {ParamControlTable::J17BitmaskEntry, 255, "250", -1, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " value " << int(c.received));
        const std::size_t byte = ParamControlTable::RecordByte(c.entry);
        ParamSetRecord r;
        r[byte] = c.received;
        // Leaves item 2 selected, so that a plain number passes only if loading also resets the
        // selection to -1. Otherwise the box would keep a list index that contradicts its text.
        values.boxes[c.entry].select(2);  // whatever the box showed before
        RecordToControls(r, values);
        EXPECT_EQ(values.boxes[c.entry].text, c.shown);
        EXPECT_EQ(values.boxes[c.entry].selected, c.selected);
        // RecordToControls writes to the record it reads, but only for 255. A 252 meant for a
        // number field is still 252 here and becomes 127 only when ControlsToRecord stores the
        // shown text.
        EXPECT_EQ(r[byte], c.received == 255 ? 250 : c.received);  // 255 becomes 250 at once
        EXPECT_TRUE(ControlsToRecord(values, r).empty());
        EXPECT_EQ(r[byte], c.sentBack);
    }
}

TEST_F(Shown, AReceivedSetGoesBackUnchangedWithTheBytesNoControlShows)
{
    ParamSetRecord received = plainSet();
    for (std::size_t i = 0; i < ParamSetRecord::HiddenCount; ++i)
        received[ParamSetRecord::Hidden + i] = static_cast<std::uint8_t>(0xF0 + i);
    // Loads a copy and keeps the original for comparison, since RecordToControls may change the
    // record it is given.
    record = received;
    RecordToControls(record, values);
    EXPECT_EQ(record, received);
    // Clears the whole record so that each byte found again at the end must come from the
    // controls. Only the hidden bytes are put back by hand, because no control holds them and
    // ControlsToRecord has to leave them as they are.
    record.bytes.fill(0);
    for (std::size_t i = 0; i < ParamSetRecord::HiddenCount; ++i)
        record[ParamSetRecord::Hidden + i] = received[ParamSetRecord::Hidden + i];  // the window's one record
    EXPECT_TRUE(ControlsToRecord(values, record).empty());
    EXPECT_EQ(record, received);

    // Before any set was received those bytes are zero, and a write sends zeros.
    ParamSetRecord fresh;
    ControlsToRecord(values, fresh);
    for (std::size_t i = 0; i < ParamSetRecord::HiddenCount; ++i)
        EXPECT_EQ(fresh[ParamSetRecord::Hidden + i], 0);
}

TEST_F(Shown, ChannelsConfigurationLoopsAndInvertFlag)
{
    // Channels outside 1..8 are held to the nearer end: 0 becomes 1, while 9 and 200 become 8. The
    // 8 in ChannelGier is the upper limit itself and stays.
    record[ParamSetRecord::ChannelNick] = 0;
    record[ParamSetRecord::ChannelRoll] = 9;
    record[ParamSetRecord::ChannelGas] = 200;
    record[ParamSetRecord::ChannelGier] = 8;
    // Bit n belongs to element n, lowest bit first. Bits 0, 1 and 7 are set here, so the first two
    // elements and the last one are true.
    record[ParamSetRecord::GlobalConfig] = 0b1000'0011;
    record[ParamSetRecord::LoopConfig] = 0xF5;  // high bits are not shown
    record[ParamSetRecord::ServoNickInvert] = 7;
    RecordToControls(record, values);
    EXPECT_EQ(values.channels[0], 1);
    EXPECT_EQ(values.channels[1], 8);
    EXPECT_EQ(values.channels[2], 8);
    EXPECT_EQ(values.channels[3], 8);
    EXPECT_EQ(values.globalConfig, (std::array<bool, 8>{true, true, false, false, false, false, false, true}));
    EXPECT_EQ(values.loops, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_TRUE(values.servoNickInvert);

    // Writing back stores what the controls show and not what was received: channel 0 is now 1,
    // 0xF5 has shrunk to its low half 0x05, and the flag byte 7 is 1.
    ControlsToRecord(values, record);
    EXPECT_EQ(record[ParamSetRecord::ChannelNick], 1);
    EXPECT_EQ(record[ParamSetRecord::ChannelRoll], 8);
    EXPECT_EQ(record[ParamSetRecord::GlobalConfig], 0b1000'0011);
    EXPECT_EQ(record[ParamSetRecord::LoopConfig], 0x05);
    EXPECT_EQ(record[ParamSetRecord::ServoNickInvert], 1);

    // ControlsToRecord applies the channel limits itself and does not rely on the edit field, so
    // -3 is stored as 1.
    values.channels[4] = -3;  // spin edits hold only 1..8
    values.servoNickInvert = false;
    ControlsToRecord(values, record);
    EXPECT_EQ(record[ParamSetRecord::ChannelPoti1], 1);
    EXPECT_EQ(record[ParamSetRecord::ServoNickInvert], 0);
}

TEST_F(Shown, NameAndCaption)
{
    // The hyphen also ends the hex escape. A digit directly after \xE4 would be read as part of
    // the escape and change the character.
    const std::string eleven = "Gyro\xE4-12345";  // 11 characters, one of them beyond ASCII
    ASSERT_EQ(eleven.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i)
        record[ParamSetRecord::Name + i] = static_cast<std::uint8_t>(eleven[i]);
    // The name field has 11 characters and one end byte. With a nonzero end byte, reading has to
    // stop by length, or the X would appear in the name and in the caption.
    record[ParamSetRecord::NameEnd] = 'X';  // no zero byte before byte 82
    values.paramSet = 3;
    RecordToControls(record, values);
    EXPECT_EQ(values.name, eleven);
    EXPECT_EQ(values.caption, "Parametersatz 3 : " + eleven);

    // Only the first 11 characters fit, which cuts the name after "long". The end byte is set to
    // zero too, replacing the X left from above.
    values.name = "A much longer name";
    ControlsToRecord(values, record);
    EXPECT_EQ(record.name(), "A much long");
    EXPECT_EQ(record[ParamSetRecord::NameEnd], 0);

    // A shorter name must clear the rest of its field, or the tail of "A much long" would remain
    // behind "Kurz" in the bytes 4 to 10.
    values.name = "Kurz";
    ControlsToRecord(values, record);
    EXPECT_EQ(record.name(), "Kurz");
    for (std::size_t i = 4; i < 12; ++i)
        EXPECT_EQ(record[ParamSetRecord::Name + i], 0) << i;
}

TEST_F(Shown, ABoxThatHoldsNoIntegerIsReportedAndKeepsItsByte)
{
    record = plainSet();
    RecordToControls(record, values);
    values.boxes[5].text = "abc";
    values.boxes[40].text = "";
    // This counts as an integer and raises no error: 300 - 256 = 44 is stored. The 250 limit
    // belongs to CBStick_PExit, which has not run here. In the same way -1 is stored as 255.
    values.boxes[kNumber].text = "300";  // typed and not left: its low 8 bits
    values.boxes[kChoice].text = "-1";
    const auto before = record;
    const auto errors = ControlsToRecord(values, record);
    // One bad box does not stop the write. The errors come in table order, each with the entry
    // number as its first text, and the boxes after a bad one are still processed, as the check of
    // entry 6 confirms.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], (ParamMessage{"5", "Fehler in Wert", MsgIcon::None}));
    EXPECT_EQ(errors[1], (ParamMessage{"40", "Fehler in Wert", MsgIcon::None}));
    EXPECT_EQ(record[ParamControlTable::RecordByte(5)], before[ParamControlTable::RecordByte(5)]);
    EXPECT_EQ(record[ParamControlTable::RecordByte(40)], before[ParamControlTable::RecordByte(40)]);
    EXPECT_EQ(record[ParamControlTable::RecordByte(kNumber)], 44);
    EXPECT_EQ(record[ParamControlTable::RecordByte(kChoice)], 255);
    EXPECT_EQ(record[ParamControlTable::RecordByte(6)], before[ParamControlTable::RecordByte(6)]);
}

TEST(ValueBoxRules, KeyFilterLetsOnlyDigitsAndBackspacePass)
{
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(CBStick_PKeyPress(c), c);
    EXPECT_EQ(CBStick_PKeyPress('\b'), '\b');
    // The result '\0' swallows the key. The minus sign, Enter and Tab are dropped as well. Looping
    // over a std::string leaves out the closing zero of the literal, and the cast to unsigned char
    // prints bytes such as \xE4 as positive codes.
    for (char c : std::string("aZ -+$x.\r\t\x7F\x80\xE4\xFF"))
        EXPECT_EQ(CBStick_PKeyPress(c), '\0') << int(static_cast<unsigned char>(c));
}

TEST(ValueBoxRules, LeavingABoxCorrectsItsText)
{
    // Empty text becomes 0, and a negative number is raised to 0. Text that is no number, or one
    // too large to convert, ends at 250 like a value above the limit. A value in range keeps its
    // text as typed, so "007" is not shortened to "7".
    const std::pair<const char*, const char*> cases[] = {
        {"300", "250"}, {"", "0"},     {"250", "250"}, {"251", "250"},         {"abc", "250"},
        {"007", "007"}, {"0", "0"},    {"-5", "0"},    {"99999999999", "250"}, {"12", "12"},
    };
    for (ValueBoxKind kind : {ValueBoxKind::Number, ValueBoxKind::Choice}) {
        for (const auto& [typed, after] : cases) {
            ValueBox box{kind, typed, -1};
            CBStick_PExit(box);
            EXPECT_EQ(box.text, after) << '"' << typed << '"';
        }
    }
    // "Poti 3" is no number either, but as a selected list item it must survive leaving the box.
    // The same kind of box with "abc" and no selection gets 250.
    ValueBox poti{ValueBoxKind::Choice, "", -1};
    poti.select(2);
    CBStick_PExit(poti);
    EXPECT_EQ(poti, (ValueBox{ValueBoxKind::Choice, "Poti 3", 2}));
}

TEST(CheckDependentFlags, AsksForTheItemsThatTheCheckedOnesNeed)
{
    const std::string altitude = "'H\xF6henfunktion als Schalter' macht nur Sinn, wenn der 'H\xF6henregler' aktivert "
                                 "ist.\n\nH\xF6henregler aktiveren ?\n\nAlitude control not activated. Activate now?";
    const std::string compass = "'Kompass: Ausrichtung fest' macht nur Sinn, wenn der Kompass aktivert ist.\n\n"
                                "Kompass aktiveren ?\n\nCompass not activated. Activate now ?";
    // The flags before, the answers given in order, the questions expected in order, and the flags
    // after.
    struct Case {
        std::array<bool, 8> before;
        std::vector<MsgAnswer> answers;
        std::vector<std::string> asked;
        std::array<bool, 8> after;
    };
    using A = std::array<bool, 8>;
    // Flag 1 needs flag 0, and flag 4 needs flag 3. A Yes switches on the needed flag; a No leaves
    // the dependent one set without it. The altitude question comes first when both apply, and its
    // No does not suppress the compass question. Nothing is asked when the needed flag is on or
    // the dependent one is off.
    const Case cases[] = {
        {A{0, 1, 0, 0, 0, 0, 0, 0}, {MsgAnswer::Yes}, {altitude}, A{1, 1, 0, 0, 0, 0, 0, 0}},
        {A{0, 1, 0, 0, 0, 0, 0, 0}, {MsgAnswer::No}, {altitude}, A{0, 1, 0, 0, 0, 0, 0, 0}},
        {A{0, 0, 0, 0, 1, 0, 0, 0}, {MsgAnswer::Yes}, {compass}, A{0, 0, 0, 1, 1, 0, 0, 0}},
        {A{0, 1, 0, 0, 1, 0, 0, 0}, {MsgAnswer::No, MsgAnswer::Yes}, {altitude, compass}, A{0, 1, 0, 1, 1, 0, 0, 0}},
        {A{1, 1, 0, 1, 1, 0, 0, 0}, {}, {}, A{1, 1, 0, 1, 1, 0, 0, 0}},
        {A{1, 0, 1, 1, 0, 1, 1, 1}, {}, {}, A{1, 0, 1, 1, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        ParamControlValues v;
        v.globalConfig = c.before;
        ScriptedDialogs dialogs;
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        CheckDependentFlags(v, dialogs);
        // Stops this test on a wrong number of questions, because the loop below indexes the
        // recorded boxes by the expected count.
        ASSERT_EQ(dialogs.boxes.size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(dialogs.boxes[i].caption, "Hinweis");
            EXPECT_EQ(dialogs.boxes[i].text, c.asked[i]);
            EXPECT_EQ(dialogs.boxes[i].icon, MsgIcon::Question);
            EXPECT_EQ(dialogs.boxes[i].buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(v.globalConfig, c.after);
    }
}

TEST_F(Shown, BitmaskTextLightsItsLeds)
{
    // Starts with all LEDs lit, so the test sees that zero bits switch LEDs off. The text 5 is 101
    // in binary and leaves only LEDs 0 and 2 on; the J17 row must not react.
    values.j16Leds.fill(true);
    values.boxes[ParamControlTable::J16BitmaskEntry].text = "5";
    BitmaskChange(values, BitmaskRow::J16);
    EXPECT_EQ(values.j16Leds, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(values.j17Leds, (std::array<bool, 8>{}));

    // While the user edits, a text that is no integer leaves the LEDs alone.
    values.boxes[ParamControlTable::J16BitmaskEntry].text = "";
    BitmaskChange(values, BitmaskRow::J16);
    EXPECT_EQ(values.j16Leds, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));

    // A bitmask 255 comes back from the controller as 250, and the LEDs show 250.
    record[ParamSetRecord::J17Bitmask] = 255;
    // Loading turns 255 into 250, binary 11111010, so LEDs 0 and 2 stay dark and the other six
    // light up.
    RecordToControls(record, values);
    BitmaskChange(values, BitmaskRow::J17);
    EXPECT_EQ(values.j17Leds, (std::array<bool, 8>{false, true, false, true, true, true, true, true}));
}

TEST_F(Shown, ClickingAnLedTogglesItsBit)
{
    ValueBox& j17 = values.boxes[ParamControlTable::J17BitmaskEntry];
    // 170 is binary 10101010, with bit 0 clear. The first click adds 1 to the text and the second
    // takes it away again. The LED follows without a separate BitmaskChange call.
    j17.text = "170";
    BitmaskChange(values, BitmaskRow::J17);
    EXPECT_EQ(BitmaskLedClick(values, BitmaskRow::J17, 0), std::nullopt);
    EXPECT_EQ(j17.text, "171");
    EXPECT_TRUE(values.j17Leds[0]);
    BitmaskLedClick(values, BitmaskRow::J17, 0);
    EXPECT_EQ(j17.text, "170");
    EXPECT_FALSE(values.j17Leds[0]);

    // Clicks reach 255, which no typed value may hold.
    ValueBox& j16 = values.boxes[ParamControlTable::J16BitmaskEntry];
    j16.text = "0";
    BitmaskChange(values, BitmaskRow::J16);
    // Starting from 0, the eight clicks add 1 + 2 + 4 up to 128, which makes 255.
    for (int bit = 0; bit < 8; ++bit)
        BitmaskLedClick(values, BitmaskRow::J16, bit);
    EXPECT_EQ(j16.text, "255");
    // The write takes the 255 as it stands, because the limit of 250 applies only on leaving the
    // box. The order matters here: after CBStick_PExit the record would get 250.
    ControlsToRecord(values, record);
    EXPECT_EQ(record[ParamSetRecord::J16Bitmask], 255);
    CBStick_PExit(j16);
    EXPECT_EQ(j16.text, "250");
}

TEST_F(Shown, ClickingAnLedOfABoxWithoutIntegerChangesNothingAndOnlyJ17Complains)
{
    values.boxes[ParamControlTable::J16BitmaskEntry].text = "x";
    values.boxes[ParamControlTable::J17BitmaskEntry].text = "x";
    const ParamControlValues before = values;
    // An empty result does not prove that the click worked: J16 returns it for a failed conversion
    // too, while J17 returns the error text.
    EXPECT_EQ(BitmaskLedClick(values, BitmaskRow::J16, 3), std::nullopt);
    EXPECT_EQ(BitmaskLedClick(values, BitmaskRow::J17, 3), "'x' is not a valid integer value");
    // Compares the complete control state, so a changed LED or text in either row would be found
    // as well.
    EXPECT_EQ(values, before);
}
