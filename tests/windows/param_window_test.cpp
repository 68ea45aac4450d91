// The parameter window against the simulated flight controller on the fake port and the virtual
// clock: reading and writing sets, the read time-out, "/no_rq", the boxes, LEDs, bars and files.
#include <gtest/gtest.h>

#include "monitor/UDebug.h"
#include "ui_FDebug.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "devsim/VirtualBoard.h"
#include "params/URQ_Config.h"
#include "platform/qt/TextCodec.h"
#include "platform/widgets/ArrowIndicator.h"
#include "platform/widgets/CheckGroup.h"
#include "platform/widgets/MultiRowTabWidget.h"
#include "platform/widgets/SpectrumBars.h"
#include "platform/widgets/UserLed.h"
#include "platform/widgets/ValueComboBox.h"
#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "ui_FRQ_Config.h"

using namespace rq;
using rq::devsim::FlightControllerSim;
using rq::devsim::VirtualBoard;
using rq::test::AppHarness;

namespace {

// These constants are positions in ParamControlTable, the index that box() takes, not record
// bytes. For the three here the record byte is the position plus 9: 10 gives 19, 2 gives 11, 25
// gives 34.
constexpr std::size_t SchubMax = 10;      // CBSchubMax, a plain number field (record byte 19)
constexpr std::size_t MaxHoehe = 2;       // CBMaxHoehe, a choice box (record byte 11)
constexpr std::size_t ServoNickComp = 25; // CBServoNickComp, a plain number field (record byte 34)

std::string Text(const QString& s)
{
    return s.toStdString();
}

// Types text key by key, also characters that QTest's ASCII key table lacks.
void Type(QWidget* w, const QString& text)
{
    // The event carries both a key code and the text. Upper-casing the character gives the Qt::Key
    // value for digits and Latin-1 letters, while the text keeps the character as typed. An empty
    // string sends nothing, which the tests use for "no typing".
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Each test gets its own windows, simulated board and clock. The board is built on the clock and
// on h's device, so it is declared after both and goes first when the members are destroyed.
struct ParamWindow : ::testing::Test {
    VirtualClock clock; // outlives the windows, which wait on it
    AppHarness h;
    std::unique_ptr<VirtualBoard> board;
    std::vector<devsim::SimRequest> requests;
    QTemporaryDir dir;

    void SetUp() override { start({}); }

    // Builds the windows and then the board for them. A test may call it again to begin anew with
    // other arguments or another board address; the recorded requests are not cleared by that. An
    // ASSERT failing in here ends only this function, so a test that calls it itself runs on after
    // the failure.
    void start(std::vector<std::string> arguments, devsim::FlightControllerConfig config = {})
    {
        // The board is bound to the device of the old windows, so it goes before them, here as in
        // TearDown.
        board.reset();
        h.windows.reset();
        // Pump and arguments are put into the context before h.create(), so they are already in
        // place while the windows are built.
        h.ctx.pump = &clock;
        h.ctx.arguments = std::move(arguments);
        h.create();
        ASSERT_TRUE(h.main().ComPort1().open());
        board = std::make_unique<VirtualBoard>(*h.device, clock, config);
        // The recorder belongs to the board, so each new board needs it again.
        fc().onRequest = [this](const devsim::SimRequest& r) { requests.push_back(r); };
    }
    void TearDown() override
    {
        board.reset();
        h.windows.reset();
    }

    FlightControllerSim& fc() { return board->fc(); }
    TFRQ_Config& w() { return *h.windows->FRQ_Config; }
    Ui::FRQ_Config& u() { return w().ui(); }
    QTimer& timeout() { return *w().Timer1; }
    // isHidden() tells the state of the page control itself. isVisible() would also be false as
    // long as the window is closed, and a set arriving in a closed window has to be seen showing
    // the pages.
    bool pagesShown() { return !u().PageControl1->isHidden(); }
    std::string caption() { return Text(w().windowTitle()); }
    std::string boxText(std::size_t entry) { return Text(w().box(entry)->currentText()); }

    void show()
    {
        w().show();
        QApplication::processEvents();
    }
    // Reads as the user does, through the spin edit and the button. Unless the simulator is silent
    // or ignores 'q', the reply has been taken when this returns, so tests check the controls
    // straight away. A write, in contrast, is followed by clock.advance() before the simulator's
    // set is looked at.
    void read(int set)
    {
        u().SE_ParamSet->setValue(set);
        u().RQ_ReadParam->click();
    }
    // Picks out the requests of one letter, in the order they came. A read is 'q' with the set
    // number in byte 0; a write has the number in its letter, 'k' plus the set, so set 1 is 'l'
    // and set 4 is 'o'. Replies count the same way from 'K': 'M' is set 2.
    std::vector<devsim::SimRequest> requestsOf(char letter) const
    {
        std::vector<devsim::SimRequest> out;
        for (const auto& r : requests)
            if (r.letter == letter)
                out.push_back(r);
        return out;
    }
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // Sends a "4" reply with receiver values, two bytes per channel, low byte first and signed:
    // 0x64 0x00 is 100, 0x9C 0xFF is -100. The channels begin after two leading bytes. The payload
    // is filled with zeros, or cut, to 18 bytes, which leaves room for eight channels.
    void deliverRx(const std::vector<std::uint8_t>& channelBytes)
    {
        std::vector<std::uint8_t> payload(2, 0);
        payload.insert(payload.end(), channelBytes.begin(), channelBytes.end());
        payload.resize(18, 0);
        fc().SendReply('a', '4', payload);
    }
};

// ---- reading ----

TEST_F(ParamWindow, ReadingSetThreeShowsItsReplyAndCaption)
{
    show();
    read(3);
    // ASSERT, not EXPECT: the next lines index into the list and must not run if it is shorter.
    ASSERT_EQ(requestsOf('q').size(), 2u);
    EXPECT_EQ(requestsOf('q')[0].byte(0), 255); // the show asks for the current set
    EXPECT_EQ(requestsOf('q')[1].byte(0), 3);

    EXPECT_EQ(u().SE_ParamSet->value(), 3);
    EXPECT_EQ(caption(), "Parametersatz 3 : Set 3");
    EXPECT_EQ(Text(u().EName->text()), "Set 3");
    EXPECT_EQ(boxText(SchubMax), "170");
    EXPECT_TRUE(pagesShown());
    EXPECT_TRUE(u().PageControl1->isEnabled());
    // The record is the reply, with the bitmasks' 255 taken as 250.
    auto expected = fc().paramSets[3];
    // expected is a copy, so the simulator's own set keeps its 255.
    expected[52] = expected[54] = 250;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), w().record().bytes.begin()));
    EXPECT_EQ(boxText(ParamControlTable::J16BitmaskEntry), "250");
}

TEST_F(ParamWindow, TheReplyLetterNotTheRequestSetsTheSetNumber)
{
    // The show's request 255 is answered with the current set, whatever the spin edit showed.
    fc().currentSet = 4;
    // 5 differs from the simulator's current set 4, so the 4 checked below can only have come from
    // the reply.
    u().SE_ParamSet->setValue(5);
    show();
    EXPECT_EQ(u().SE_ParamSet->value(), 4);
    EXPECT_EQ(caption(), "Parametersatz 4 : Set 4");

    // A read of set 2 answered with "N" shows set 3.
    fc().faults.ignoredRequests = "q";
    // With 'q' ignored the read of set 2 gets no answer of its own, and the reply sent by hand is
    // the only one the window sees.
    read(2);
    fc().SendReply('a', 'N', fc().paramSets[3]);
    EXPECT_EQ(u().SE_ParamSet->value(), 3);
    EXPECT_EQ(caption(), "Parametersatz 3 : Set 3");
}

TEST_F(ParamWindow, ASetArrivingWhileTheWindowIsClosedIsTakenAndShowsItsPages)
{
    // show() is not called here, so the window has asked for nothing and the set comes
    // unrequested.
    fc().SendReply('a', 'O', fc().paramSets[4]);
    EXPECT_EQ(u().SE_ParamSet->value(), 4);
    EXPECT_EQ(Text(u().EName->text()), "Set 4");
    EXPECT_TRUE(pagesShown());
}

TEST_F(ParamWindow, NoReplyWithinOneSecondShowsTheErrorAndFreesThePages)
{
    // Set before the show, so that the show's own request stays unanswered too. Otherwise a set
    // would arrive and there would be nothing to time out.
    fc().faults.silent = true;
    u().SE_ParamSet->setValue(2);
    show();
    u().PageControl1->show(); // as after an earlier set
    u().RQ_ReadParam->click();
    // The click locks the pages for as long as the answer is awaited. Both ways out have to unlock
    // them: the reply, as in the first test, and the time-out, as below.
    EXPECT_FALSE(u().PageControl1->isEnabled());
    EXPECT_TRUE(timeout().isActive());
    EXPECT_TRUE(h.dialogs.boxes.empty());

    // The time-out is a QTimer and runs in real time, not on the virtual clock, so clock.advance()
    // would not bring it about. waitFor gets 5 seconds for a time-out of one, which leaves room
    // for a slow machine.
    ASSERT_TRUE(AppHarness::waitFor([&] { return !h.dialogs.boxes.empty(); }, 5000));
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "FEHLER");
    EXPECT_EQ(h.dialogs.boxes[0].text, "Keine Daten von Gyro-Brain empfangen !\n\nNo data received from Gyro-Brain !");
    EXPECT_EQ(h.dialogs.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(u().PageControl1->isEnabled());
    EXPECT_TRUE(pagesShown());
    EXPECT_FALSE(timeout().isActive());
    EXPECT_EQ(u().SE_ParamSet->value(), 2);

    // A reply after the message is taken like any other.
    fc().faults.silent = false;
    fc().SendReply('a', 'M', fc().paramSets[2]);
    EXPECT_EQ(caption(), "Parametersatz 2 : Set 2");
}

TEST_F(ParamWindow, ASecondReadKeepsTheFirstReadsTimeOut)
{
    fc().faults.silent = true;
    show();
    read(1);
    // This wait is real time too. After 400 ms the first time-out has at most about 600 ms left,
    // while a restarted one would have about 1000; the limit of 900 tells the two apart.
    QTest::qWait(400);
    read(1);
    // Restarted, it would have about the whole second left (the virtual waits take no real time).
    EXPECT_LT(timeout().remainingTime(), 900);
    ASSERT_TRUE(AppHarness::waitFor([&] { return !timeout().isActive(); }, 5000));
    // Several requests went unanswered, the show's and both reads, yet there is one time-out and
    // so one message.
    EXPECT_EQ(h.dialogs.boxes.size(), 1u);
}

TEST_F(ParamWindow, OneReplyEndsBothWaits)
{
    fc().faults.silent = true;
    show();
    read(1);
    QTest::qWait(200);
    fc().faults.silent = false;
    // The reply to this read must also stop the time-out that the unanswered requests before it
    // had started. If it kept running, it would expire during the wait below and put up the error
    // message.
    read(5);
    EXPECT_EQ(caption(), "Parametersatz 5 : Set 5");
    ASSERT_TRUE(AppHarness::waitFor([&] { return !timeout().isActive(); }, 5000));
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

// ---- writing ----

TEST_F(ParamWindow, WritingSendsTheControlsAsTheChosenSet)
{
    show();
    read(2);
    w().box(SchubMax)->setEditText(QStringLiteral("123"));
    u().EName->setText(QStringLiteral("Mine"));
    // The set number is changed after the read, so what was read as set 2 is written as set 4. The
    // number in the spin edit at the moment of the write decides the target.
    u().SE_ParamSet->setValue(4);
    u().RQ_WriteParam->click();
    clock.advance(10);

    ASSERT_EQ(requestsOf('o').size(), 1u);
    EXPECT_EQ(requestsOf('o')[0].payload.size(), 84u);
    const auto& stored = fc().paramSets[4];
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), w().record().bytes.begin()));
    EXPECT_EQ(stored[19], 123);
    EXPECT_EQ(std::string(stored.begin() + 71, stored.begin() + 75), "Mine");
    // The bytes no control shows go back as set 2 sent them.
    EXPECT_EQ(stored[67], 0x11);
    // Byte 70 differs from set to set, 0x41 in set 1 and 0x42 in set 2, and so shows whose bytes
    // were written back.
    EXPECT_EQ(stored[70], 0x42);
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

TEST_F(ParamWindow, ABoxThatIsNoNumberIsReportedAndTheSetIsWrittenAllTheSame)
{
    show();
    read(1);
    // setEditText bypasses the key filter, which would not let the "x" through when typed.
    w().box(SchubMax)->setEditText(QStringLiteral("12x"));
    u().RQ_WriteParam->click();
    clock.advance(10);
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    // The caption is the position of the box in the table, SchubMax, as text.
    EXPECT_EQ(h.dialogs.boxes[0].caption, "10");
    EXPECT_EQ(h.dialogs.boxes[0].text, "Fehler in Wert");
    ASSERT_EQ(requestsOf('l').size(), 1u);
    EXPECT_EQ(fc().paramSets[1][19], 190); // the byte keeps what the set held
}

TEST_F(ParamWindow, TheDefaultSetIsNeverWritten)
{
    show();
    u().EName->setText(QStringLiteral("Changed"));
    // The spin edit keeps 1..5; the refusal guards whatever reaches it.
    u().SE_ParamSet->setMinimum(0);
    u().SE_ParamSet->setValue(0);
    u().RQ_WriteParam->click();
    clock.advance(10);
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "FEHLER");
    EXPECT_EQ(h.dialogs.boxes[0].text, "Der Default-Parametersatz [0] kann nur gelesen und nicht geschrieben werden!");
    EXPECT_EQ(h.dialogs.boxes[0].icon, MsgIcon::Error);
    // These are the write letters of the sets 0 to 5, so the test also notices a write that went
    // to another set instead.
    for (const char letter : std::string("klmnop"))
        EXPECT_TRUE(requestsOf(letter).empty()) << letter;
    // The record was taken from the controls nevertheless.
    EXPECT_EQ(w().record().name(), "Changed");
}

TEST_F(ParamWindow, DependentItemsAreAskedForBeforeTheWrite)
{
    // Item n of CBGlobalConfig is bit n of record byte 8. "Yes" checks the needed item as well:
    // item 4 alone is 0x10, with item 3 it becomes 0x18. "No" leaves the choice as it is, and it
    // is written all the same.
    struct Case {
        int item;  // checked alone
        int needs; // the item it needs
        MsgAnswer answer;
        std::uint8_t written;
    };
    const Case cases[] = {{1, 0, MsgAnswer::Yes, 0x03},
                          {1, 0, MsgAnswer::No, 0x02},
                          {4, 3, MsgAnswer::Yes, 0x18},
                          {4, 3, MsgAnswer::No, 0x10}};
    show();
    for (const Case& c : cases) {
        h.dialogs.boxes.clear();
        // The items are set afresh for each case, because a "Yes" in the case before has left the
        // needed item checked and no question would come up.
        for (int i = 0; i < 8; ++i)
            u().CBGlobalConfig->setItemChecked(i, i == c.item);
        h.dialogs.answers = {c.answer};
        u().SE_ParamSet->setValue(1);
        u().RQ_WriteParam->click();
        clock.advance(10);
        ASSERT_EQ(h.dialogs.boxes.size(), 1u) << c.item;
        EXPECT_EQ(h.dialogs.boxes[0].caption, "Hinweis");
        EXPECT_EQ(h.dialogs.boxes[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(u().CBGlobalConfig->isItemChecked(c.needs), c.answer == MsgAnswer::Yes);
        EXPECT_EQ(fc().paramSets[1][8], c.written) << c.item;
    }
}

// ---- showing, closing, the monitor ----

TEST_F(ParamWindow, NoRqKeepsThePagesOnlyAsTheExactFirstArgumentAtTheFirstShowing)
{
    // The argument has to match letter for letter and stand first: other case, a trailing space or
    // a place further back do not count, while further arguments after it do no harm.
    const struct {
        std::vector<std::string> arguments;
        bool shown;
    } cases[] = {{{}, false},          {{"/no_rq"}, true},        {{"/NO_RQ"}, false},
                 {{"/no_rq "}, false}, {{"-x", "/no_rq"}, false}, {{"/no_rq", "-x"}, true}};
    for (const auto& c : cases) {
        // New windows for each case, since the argument counts only at the first showing of a
        // window.
        start(c.arguments);
        // A set that arrives shows the pages whatever the arguments are, so the simulator must not
        // answer here.
        fc().faults.silent = true;
        show();
        EXPECT_EQ(pagesShown(), c.shown) << (c.arguments.empty() ? "" : c.arguments.front());
        EXPECT_EQ(u().PageControl1->currentWidget(), u().TSConfiguration);
        EXPECT_EQ(u().LNoData->isVisible(), true); // behind the pages, seen when they are hidden
        // Once closed, the pages stay hidden until a set arrives, with "/no_rq" too.
        w().accept();
        EXPECT_FALSE(pagesShown());
        show();
        EXPECT_FALSE(pagesShown());
        w().hide();
    }
}

TEST_F(ParamWindow, RequestsGoToTheMonitorsAddressWithItsPollStoppedAroundThem)
{
    devsim::FlightControllerConfig config;
    config.address = 2;
    start({}, config);
    QTimer* poll = h.monitor().Timer1;
    QSpinBox* address = h.monitor().ui().SEAdresse;
    // Both ends have to use address 2: the board is configured with it above, the monitor gets it
    // here. The advance lets the announcement through, and clearing the list keeps it out of the
    // counts below.
    address->setValue(2);  // the monitor announces the new address with 'i'
    clock.advance(10);
    requests.clear();
    std::vector<bool> pollAtRequest;
    // Replaces the fixture's recorder. requests and pollAtRequest are filled together, so the same
    // index in both means the same request.
    fc().onRequest = [&](const devsim::SimRequest& r) {
        if (std::string("qlmnop").find(r.letter) == std::string::npos)
            return; // the monitor's own polls
        requests.push_back(r);
        pollAtRequest.push_back(poll->isActive());
    };

    // Stopped by hand, so that finding it active after the show proves that the show started it.
    poll->stop();
    show();
    EXPECT_TRUE(poll->isActive()); // the show starts it
    read(3);
    u().RQ_WriteParam->click();
    clock.advance(10);
    // The write, too, has to switch the poll on again afterwards.
    EXPECT_TRUE(poll->isActive());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].letter, 'q');
    EXPECT_EQ(requests[1].letter, 'q');
    EXPECT_EQ(requests[2].letter, 'n');
    for (const auto& r : requests)
        EXPECT_EQ(r.address(), 2);
    // The read and the write reach the board while the poll is off.
    EXPECT_FALSE(pollAtRequest[1]);
    EXPECT_FALSE(pollAtRequest[2]);
    EXPECT_EQ(caption(), "Parametersatz 3 : Set 3");
}

TEST_F(ParamWindow, PlainNumberFieldsLoseTheirListWhenShown)
{
    // The boxes change at the show, not when they are built. The loop below therefore sees the
    // state after it: entries with tag 0 have become simple and lost their list, all others keep
    // four items.
    EXPECT_FALSE(w().box(SchubMax)->isSimple()); // as the layout builds it
    show();
    for (std::size_t i = 0; i < ParamControlTable::Count; ++i) {
        const bool number = ParamControlTable::Entries()[i].tag == 0;
        EXPECT_EQ(w().box(i)->isSimple(), number) << i;
        EXPECT_EQ(w().box(i)->count(), number ? 0 : 4) << i;
    }
    EXPECT_EQ(Text(w().box(MaxHoehe)->itemText(0)), "Poti 1");
}

// The same byte 252 is the entry "Poti 2" in a choice box and goes back as 252, but a plain number
// field shows it as 127 and writes 127. Reading a set and writing it back can therefore change
// bytes that nobody edited.
TEST_F(ParamWindow, PotiCodesShowAsEntriesInChoiceBoxesAnd127InNumberFields)
{
    fc().paramSets[2][9 + MaxHoehe] = 252;
    fc().paramSets[2][9 + ServoNickComp] = 252;
    fc().paramSets[2][27] = 253; // CBAusrichtung, a number field no one reaches
    show();
    read(2);
    EXPECT_EQ(boxText(MaxHoehe), "Poti 2");
    EXPECT_EQ(boxText(ServoNickComp), "127");
    u().RQ_WriteParam->click();
    clock.advance(10);
    EXPECT_EQ(fc().paramSets[2][9 + MaxHoehe], 252);
    EXPECT_EQ(fc().paramSets[2][9 + ServoNickComp], 127);
    EXPECT_EQ(fc().paramSets[2][27], 127);
}

TEST_F(ParamWindow, ChannelsOutsideOneToEightShowAsTheNearerBound)
{
    // The show asks for the simulator's current set, here set 1, so the bytes are changed before
    // it. The bounded values are what a later write sends: 0 goes back as 1, and 9 as 8.
    fc().paramSets[1][0] = 0;
    fc().paramSets[1][7] = 9;
    show();
    EXPECT_EQ(u().SE_Nick->value(), 1);
    EXPECT_EQ(u().SE_Poti4->value(), 8);
    u().RQ_WriteParam->click();
    clock.advance(10);
    EXPECT_EQ(fc().paramSets[1][0], 1);
    EXPECT_EQ(fc().paramSets[1][7], 8);
}

// ---- key filter and exit rule ----

TEST_F(ParamWindow, TypedValuesAreFilteredAndCorrectedWhenTheBoxIsLeft)
{
    show();
    // Qt gives keyboard focus only to widgets of the active window. Without it, leaving the box
    // would not be noticed and the correction would not take place.
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    // The filter works on single characters, the exit rule on the finished number. "300" therefore
    // stands while it is typed and becomes 250 only on leaving; an empty box becomes 0. In "P-7ä "
    // only the 7 gets past the filter.
    const struct {
        const char* typed;
        const char* shown; // while typing
        const char* left;  // after the box is left
    } cases[] = {{"1a2", "12", "12"}, {"300", "300", "250"}, {"", "", "0"}, {"P-7\u00E4 ", "7", "7"}};
    ValueComboBox* b = w().box(SchubMax);
    for (const auto& c : cases) {
        b->setFocus(Qt::TabFocusReason);
        b->lineEdit()->clear();
        Type(b, QString::fromUtf8(c.typed));
        EXPECT_EQ(boxText(SchubMax), c.shown) << c.typed;
        // Moving the focus to the name field is what leaves the box and sets off the correction.
        u().EName->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(boxText(SchubMax), c.left) << c.typed;
    }
    // CBSchubMin takes at most three characters.
    ValueComboBox* min = w().box(9);
    min->setFocus(Qt::TabFocusReason);
    min->lineEdit()->clear();
    Type(min, QStringLiteral("12345"));
    EXPECT_EQ(Text(min->currentText()), "123");
}

TEST_F(ParamWindow, EditingKeysWorkInTheBoxesWhilePrintableOtherKeysAreDiscarded)
{
    show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    struct Key {
        Qt::Key key;
        QString text; // as the keyboard delivers it
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const Key home{Qt::Key_Home, {}}, end{Qt::Key_End, {}}, left{Qt::Key_Left, {}};
    // These keys carry control characters as their text, 0x7F and 0x08, and Ctrl+A carries 0x01. A
    // filter that dropped every text that is not a digit would disable them.
    const Key del{Qt::Key_Delete, QString(QChar(0x7F))}, backspace{Qt::Key_Backspace, QString(QChar(0x08))};
    const Key selectAll{Qt::Key_A, QString(QChar(0x01)), Qt::ControlModifier};
    const Key seven{Qt::Key_7, QStringLiteral("7")}, x{Qt::Key_X, QStringLiteral("x")},
        space{Qt::Key_Space, QStringLiteral(" ")};
    // Each case begins with "45". Home and Delete leave "5"; in the last one the x and the space
    // are dropped and the 7 goes in at the front, giving "745". The box is not left between the
    // cases, so the empty text of the fifth stays empty instead of becoming 0.
    const struct {
        std::vector<Key> keys;
        const char* shown;
    } cases[] = {
        {{home, del}, "5"},           {{end, left, del}, "4"}, {{end, backspace}, "4"},
        {{selectAll, seven}, "7"},    {{selectAll, del}, ""},  {{home, x, space, seven}, "745"},
    };
    ValueComboBox* b = w().box(SchubMax);
    for (const auto& c : cases) {
        b->setFocus(Qt::TabFocusReason);
        b->setEditText(QStringLiteral("45"));
        for (const Key& k : c.keys)
            QTest::sendKeyEvent(QTest::Click, b, k.key, k.text, k.modifiers);
        EXPECT_EQ(boxText(SchubMax), c.shown) << c.shown;
    }
}

// The exit rule limits a number to 250, but eight lit LEDs are 255. Having the focus alone must
// not bring the rule on, since a page switch gives the focus to the J16 box without the user doing
// anything there. A click into the box or typing does.
TEST_F(ParamWindow, ABitmaskSetByTheLedsIsWrittenAsItIsUnlessTheUserEnteredTheBox)
{
    struct Case {
        const char* what;
        bool clickIntoBox; // the user clicks into the box after the page switch gave it the focus
        std::vector<int> leds;
        const char* typed; // then typed at the end of the box
        int written;
    };
    // LEDs 0 to 4 make 31, and the typed 0 turns that into 310, which the rule cuts to 250. LEDs 0
    // and 3 make 9, which is within the limit either way.
    const Case cases[] = {
        {"focus from the page switch", false, {0, 1, 2, 3, 4, 5, 6, 7}, "", 255},
        {"clicked into the box", true, {0, 1, 2, 3, 4, 5, 6, 7}, "", 250},
        {"typed into the box", false, {0, 1, 2, 3, 4}, "0", 250}, // 310
        {"a value the exit rule keeps", false, {0, 3}, "", 9},
    };
    show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    MultiRowTabWidget* tabs = u().PageControl1;
    ValueComboBox* j16 = w().box(ParamControlTable::J16BitmaskEntry);
    for (const Case& c : cases) {
        // The user works in a box of another page, then switches to "Output".
        test::clickUnderMouseAt(tabs->tabBar(), tabs->tabArea(tabs->indexOf(w().box(SchubMax)->parentWidget())).center());
        // The focus has to be in a box of the other page first; hiding that page is what makes it
        // move on to the J16 box.
        ASSERT_EQ(test::clickUnderMouse(w().box(SchubMax)), w().box(SchubMax)->lineEdit()) << c.what;
        ASSERT_TRUE(w().box(SchubMax)->hasFocus()) << c.what;
        test::clickUnderMouseAt(tabs->tabBar(), tabs->tabArea(tabs->indexOf(u().TabSheet13)).center());
        ASSERT_EQ(tabs->currentWidget(), u().TabSheet13) << c.what;
        ASSERT_TRUE(j16->hasFocus()) << c.what; // moved there from the hidden page
        if (c.clickIntoBox)
            test::clickUnderMouse(j16);
        j16->setEditText(QStringLiteral("0"));
        for (const int bit : c.leds)
            test::clickUnderMouse(w().findChild<UserLed*>(QStringLiteral("J16_%1").arg(bit)));
        Type(j16, QString::fromLatin1(c.typed));
        // A mouse click can take the focus from the box before the write, whereas click() on the
        // button would leave it there and the exit rule would not be put to the test.
        ASSERT_EQ(test::clickUnderMouse(u().RQ_WriteParam), u().RQ_WriteParam) << c.what;
        clock.advance(10);
        EXPECT_EQ(fc().paramSets[1][52], c.written) << c.what;
        EXPECT_EQ(boxText(ParamControlTable::J16BitmaskEntry), std::to_string(c.written)) << c.what;
    }
}

// ---- receiver bars, loop arrows, LEDs ----

TEST_F(ParamWindow, ReceiverBarsFollowFourRepliesOnlyWhileTheWindowIsVisible)
{
    // The starting position is taken from the widget, so the test does not depend on its value.
    const int before = u().RxChannels->position(0);
    deliverRx({0x64, 0x00, 0x9C, 0xFF});
    EXPECT_EQ(u().RxChannels->position(0), before); // hidden: nothing changes
    show();
    deliverRx({0x64, 0x00, 0x9C, 0xFF, 0x00, 0x02, 0x00, 0xFE});
    EXPECT_EQ(u().RxChannels->position(0), 100);
    EXPECT_EQ(u().RxChannels->position(1), -100);
    EXPECT_EQ(u().RxChannels->position(2), 127);  // 512 shows at the top
    EXPECT_EQ(u().RxChannels->position(3), -128); // -512 at the bottom
    w().hide();
    deliverRx({0x00, 0x00});
    EXPECT_EQ(u().RxChannels->position(0), 100); // the bars keep the last values
}

// Two clicks on LoopUp cancel out, so only LoopDown and LoopRight stay lit, and each gives one
// bit: 0x02 and 0x08 together are 0x0A.
TEST_F(ParamWindow, LoopArrowsToggleByClickAndGoIntoByte65)
{
    show();
    QTest::mouseClick(u().LoopDown, Qt::LeftButton);
    QTest::mouseClick(u().LoopRight, Qt::LeftButton);
    QTest::mouseClick(u().LoopUp, Qt::LeftButton);
    QTest::mouseClick(u().LoopUp, Qt::LeftButton);
    EXPECT_TRUE(u().LoopDown->isLit());
    EXPECT_FALSE(u().LoopUp->isLit());
    u().RQ_WriteParam->click();
    clock.advance(10);
    EXPECT_EQ(fc().paramSets[1][65], 0x0A);
}

TEST_F(ParamWindow, LedsMirrorAndEditTheirBitmaskBox)
{
    show();
    u().PageControl1->setCurrentWidget(u().TabSheet13);
    // Gathers the eight LEDs of a row into one number, LED n as bit n, to compare with the text of
    // the box: 250 is 0xFA, all lit but 0 and 2. The LEDs are found by object names such as
    // "J16_3", so renaming them in the form breaks these tests.
    auto lit = [&](const char* row) {
        int bits = 0;
        for (int bit = 0; bit < 8; ++bit)
            bits |= w().findChild<UserLed*>(QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(bit))->isLit() << bit;
        return bits;
    };
    auto led = [&](const char* row, int bit) {
        return w().findChild<UserLed*>(QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(bit));
    };
    ValueComboBox* j16 = w().box(ParamControlTable::J16BitmaskEntry);
    ValueComboBox* j17 = w().box(ParamControlTable::J17BitmaskEntry);

    // The set of the show came with 255, shown as 250.
    EXPECT_EQ(lit("J16"), 250);
    j16->setEditText(QStringLiteral("5"));
    EXPECT_EQ(lit("J16"), 5);
    j16->setEditText(QString()); // no integer while editing: the LEDs stay
    EXPECT_EQ(lit("J16"), 5);

    j17->setEditText(QStringLiteral("170"));
    // 170 is 0xAA, the odd bits. LED 0 adds 1 and takes it away again; the four even LEDs further
    // down fill the gaps and give 255.
    QTest::mouseClick(led("J17", 0), Qt::LeftButton);
    EXPECT_EQ(boxText(ParamControlTable::J17BitmaskEntry), "171");
    EXPECT_TRUE(led("J17", 0)->isLit());
    QTest::mouseClick(led("J17", 0), Qt::LeftButton);
    EXPECT_EQ(boxText(ParamControlTable::J17BitmaskEntry), "170");
    // Clicks reach 255, which a write sends as it is.
    for (const int bit : {0, 2, 4, 6})
        QTest::mouseClick(led("J17", bit), Qt::LeftButton);
    EXPECT_EQ(boxText(ParamControlTable::J17BitmaskEntry), "255");
    EXPECT_TRUE(h.dialogs.boxes.empty());

    // No integer in the box: a J16 click does nothing; a J17 click shows the conversion error.
    j16->setEditText(QStringLiteral("x"));
    QTest::mouseClick(led("J16", 3), Qt::LeftButton);
    // The LEDs still show the last number the box held, the 5 from before.
    EXPECT_EQ(lit("J16"), 5);
    EXPECT_EQ(boxText(ParamControlTable::J16BitmaskEntry), "x");
    EXPECT_TRUE(h.dialogs.boxes.empty());
    j17->setEditText(QStringLiteral("x"));
    QTest::mouseClick(led("J17", 3), Qt::LeftButton);
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].text, "'x' is not a valid integer value");
    EXPECT_EQ(boxText(ParamControlTable::J17BitmaskEntry), "x");
}

TEST_F(ParamWindow, ShowingTheOutputPageRefreshesTheLeds)
{
    show();
    ParamControlValues v = w().readControls();
    // 3 lights LEDs 0 and 1. The text is set together with LEDs that are all off, so the two
    // disagree until the page change brings them into line.
    v.boxes[ParamControlTable::J16BitmaskEntry].text = "3";
    v.j16Leds = {};
    w().writeControls(v); // as a set shown without its LEDs
    // The window opens on the configuration page, so this is a real page change.
    u().PageControl1->setCurrentWidget(u().TabSheet13);
    EXPECT_TRUE(w().findChild<UserLed*>(QStringLiteral("J16_0"))->isLit());
    EXPECT_TRUE(w().findChild<UserLed*>(QStringLiteral("J16_1"))->isLit());
    EXPECT_FALSE(w().findChild<UserLed*>(QStringLiteral("J16_2"))->isLit());
}

TEST_F(ParamWindow, EveryControlOfEveryPageIsReachedByTheMouse)
{
    show();
    MultiRowTabWidget* tabs = u().PageControl1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        test::clickUnderMouseAt(tabs->tabBar(), tabs->tabArea(i).center());
        ASSERT_EQ(tabs->currentIndex(), i) << Text(tabs->tabText(i));
        // Direct children only: the inner parts of a control, such as the line edit of a box, are
        // not controls of their own here.
        for (QWidget* c : tabs->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (auto* l = qobject_cast<QLabel*>(c)) {
                // A note beside a box, narrowed so as not to cover a control, still shows its text.
                if (l->objectName().startsWith(QLatin1Char('N')))
                    EXPECT_GE(l->width(), l->sizeHint().width()) << Text(l->objectName());
                // Labels are not meant to be clicked, so they are left out of the check for the
                // mouse.
                continue;
            }
            if (!c->isVisible())
                continue;
            EXPECT_TRUE(test::reachesUnderMouse(c)) << Text(tabs->tabText(i)) << ": " << Text(c->objectName());
        }
    }
    // The buttons of the panel lie outside the pages and are not met by the loop above.
    for (QPushButton* b : u().Panel1->findChildren<QPushButton*>())
        EXPECT_TRUE(test::reachesUnderMouse(b)) << Text(b->objectName());
}

TEST_F(ParamWindow, OutputLedsAreSwitchedByMouseClicksOnTheWindow)
{
    show();
    u().PageControl1->setCurrentWidget(u().TabSheet13);
    const struct {
        const char* row;
        std::size_t box;
    } rows[] = {{"J16", ParamControlTable::J16BitmaskEntry}, {"J17", ParamControlTable::J17BitmaskEntry}};
    for (const auto& r : rows) {
        w().box(r.box)->setEditText(QStringLiteral("0"));
        for (int bit = 0; bit < 8; ++bit) {
            auto* led = w().findChild<UserLed*>(QStringLiteral("%1_%2").arg(QLatin1String(r.row)).arg(bit));
            EXPECT_EQ(test::clickUnderMouse(led), led) << r.row << " bit " << bit;
            EXPECT_TRUE(led->isLit()) << r.row << " bit " << bit;
            // The LEDs are switched on one after the other and stay on, so the number grows as 1,
            // 3, 7 up to 255, which is (2 << bit) - 1.
            EXPECT_EQ(boxText(r.box), std::to_string((2 << bit) - 1)) << r.row << " bit " << bit;
        }
    }
}

TEST_F(ParamWindow, TypingInsideABitmaskBoxKeepsTheCursorWhereTheUserTypes)
{
    show();
    u().PageControl1->setCurrentWidget(u().TabSheet13);
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    const struct {
        const char* row;
        std::size_t box;
    } rows[] = {{"J16", ParamControlTable::J16BitmaskEntry}, {"J17", ParamControlTable::J17BitmaskEntry}};
    for (const auto& r : rows) {
        ValueComboBox* b = w().box(r.box);
        b->setFocus(Qt::TabFocusReason);
        b->setEditText(QStringLiteral("12"));
        // The cursor stands before "12". Typing 3 gives "312" and 4 gives "3412" with the cursor
        // at 2. If refreshing the LEDs wrote the text back, the cursor would jump to the end after
        // the 3 and the result would be "3124".
        b->lineEdit()->setCursorPosition(0);
        Type(b, QStringLiteral("34"));
        EXPECT_EQ(boxText(r.box), "3412") << r.row;
        EXPECT_EQ(b->lineEdit()->cursorPosition(), 2) << r.row;
        // The LEDs follow the typed number all the same (3412 = 0x0D54).
        int bits = 0;
        for (int bit = 0; bit < 8; ++bit)
            bits |= w().findChild<UserLed*>(QStringLiteral("%1_%2").arg(QLatin1String(r.row)).arg(bit))->isLit() << bit;
        // Only the low eight bits have LEDs, so the 0x0D of the high byte does not show.
        EXPECT_EQ(bits, 0x54) << r.row;
    }
}

// ---- parameter files ----

TEST_F(ParamWindow, ASetTravelsThroughAFileBackToTheControllerWithEveryByte)
{
    // A reference: the changes go into the simulator's own set, which the read below then
    // delivers. The values are chosen to meet the special cases: a channel out of range, a poti
    // code in a choice box and one in a number field, and a byte on the hidden page.
    auto& sent = fc().paramSets[3];
    sent[0] = 0; // shown as channel 1
    sent[8] = 0xA5;
    sent[9 + MaxHoehe] = 254;
    sent[9 + ServoNickComp] = 251;
    sent[27] = 77;
    sent[65] = 0x0F;
    sent[66] = 1;
    // Copies the eleven letters without the terminating null, into bytes 71 to 81.
    std::copy_n("Elevenchars", 11, sent.begin() + 71);
    show();
    read(3);
    const std::string file = path("set3.rqp");
    h.dialogs.files = {file};
    u().BParamSave->click();

    // Edits that neither the file nor the controller saw are replaced by the load.
    u().EName->setText(QStringLiteral("other"));
    w().box(SchubMax)->setEditText(QStringLiteral("9"));
    u().CBGlobalConfig->setItemChecked(1, true);
    u().ChkServoNickInvert->setChecked(false);
    h.dialogs.files = {file};
    u().BParamLoad->click();
    EXPECT_EQ(caption(), "Parametersatz 3 : Elevenchars");

    u().SE_ParamSet->setValue(5);
    u().RQ_WriteParam->click();
    clock.advance(10);
    // Taken as a copy before the expected changes are put in. They are the ones the controls make
    // when showing a set: channel 0 becomes 1, the bitmasks' 255 becomes 250, and the code 251 in
    // a number field becomes 127.
    auto expected = sent;
    expected[0] = 1;
    expected[52] = expected[54] = 250;
    expected[9 + ServoNickComp] = 127;
    const auto& stored = fc().paramSets[5];
    // Compared byte by byte, so that a failure names the place in the record.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(stored[i], expected[i]) << "byte " << i;
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

TEST_F(ParamWindow, ALoadKeepsTheBytesThatNoFileHolds)
{
    show();
    read(3);
    const std::string file = path("set3.rqp");
    h.dialogs.files = {file};
    u().BParamSave->click();
    // Set 1 gets a value of its own in byte 27 before it is read. After loading the file of set 3,
    // a 99 there can only be what the record already held.
    fc().paramSets[1][27] = 99;
    read(1);
    h.dialogs.files = {file};
    u().BParamLoad->click();
    EXPECT_EQ(Text(u().EName->text()), "Set 3");
    // Bytes 27 and 70 are not in the file, so a load leaves them as the last read set had them.
    // After loading a file, the record is thus a mixture of both sets.
    EXPECT_EQ(w().record()[27], 99);
    EXPECT_EQ(w().record()[70], 0x41); // set 1's
    EXPECT_EQ(boxText(ParamControlTable::AusrichtungEntry), "99");
    // The load also refreshes the LEDs.
    EXPECT_TRUE(w().findChild<UserLed*>(QStringLiteral("J16_1"))->isLit());
    EXPECT_FALSE(w().findChild<UserLed*>(QStringLiteral("J16_0"))->isLit());
}

TEST_F(ParamWindow, AFileThatCannotBeWrittenIsReportedWithItsName)
{
    show();
    // The folders do not exist, so the file cannot be created.
    const std::string file = path("missing/folder/set.rqp");
    h.dialogs.files = {file};
    u().BParamSave->click();
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].caption, "Rotorquadra Tool");
    EXPECT_NE(h.dialogs.boxes[0].text.find("set.rqp"), std::string::npos) << h.dialogs.boxes[0].text;
}

TEST_F(ParamWindow, TheFileDialogsAskForParameterFiles)
{
    show();
    // No file name is prepared for the dialogs. Only what they were asked for matters here, in the
    // order save, load.
    u().BParamSave->click();
    u().BParamLoad->click();
    ASSERT_EQ(h.dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(h.dialogs.fileRequests[0].title, "Parameter sichern");
    EXPECT_EQ(h.dialogs.fileRequests[1].title, "Parameter laden");
    for (const auto& r : h.dialogs.fileRequests) {
        EXPECT_EQ(r.defaultSuffix, "rqp");
        EXPECT_FALSE(r.confirmOverwrite);
        EXPECT_FALSE(r.mustExist);
    }
}

// ---- layout ----

TEST_F(ParamWindow, LayoutPagesAndBoxes)
{
    // All of this is checked before show(), because showing clears the lists of the number fields
    // and the arriving set replaces the caption and the texts of the boxes.
    EXPECT_EQ(w().size(), QSize(552, 480));
    EXPECT_EQ(caption(), "Rotorquadra Parametereinstellungen");
    // The names are compared as UTF-8, with the o-umlaut written as its two bytes. A hex escape
    // runs on over every hex digit that follows; it ends properly here because "h" is none.
    const char* pages[] = {"Channels", "Configuration", "Stick",  "Ausrichtung", "Looping", "H\xC3\xB6he (Altitude)",
                           "Camera",   "Path-Mind",     "Output", "Sonstiges",   "Gyro",    "User",
                           "Coupling"};
    auto* tabs = u().PageControl1;
    ASSERT_EQ(tabs->count(), 13);
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(Text(tabs->tabText(i)), pages[i]);
        // The page at index 3, "Ausrichtung", exists but its tab is hidden. Its box still takes
        // part in reading and writing.
        EXPECT_EQ(tabs->isTabVisible(i), i != 3) << pages[i];
    }
    EXPECT_EQ(Text(tabs->tabToolTip(0)), "Kanalbelegung");
    EXPECT_EQ(Text(tabs->tabToolTip(1)), "Grundkonfiguration");
    // Every box lies on its page, named as the table names it.
    for (std::size_t i = 0; i < ParamControlTable::Count; ++i) {
        const ParamControlEntry& e = ParamControlTable::Entries()[i];
        const ValueComboBox* b = w().box(i);
        EXPECT_EQ(Text(b->objectName()), std::string(e.box));
        // indexOf() finds only the page widgets themselves, so this also checks that each box is a
        // direct child of its page and not inside a further container.
        EXPECT_EQ(fromQString(tabs->tabText(tabs->indexOf(b->parentWidget()))), std::string(e.page)) << e.box;
        EXPECT_EQ(fromQString(b->currentText()), std::string(e.layoutText)) << e.box;
    }
    EXPECT_EQ(u().CBGlobalConfig->count(), 8);
    EXPECT_EQ(Text(u().CBGlobalConfig->item(1)->text()),
              "  ---  H\xC3\xB6henfunktion per Schalter (Switch for setpoint)");
    EXPECT_EQ(Text(u().LNoData->text()), "Keine Daten empfangen !\n\nNo data received !");
    EXPECT_TRUE(h.dialogs.boxes.empty()); // the table count check found all 56
}

} // namespace
