// Replies shorter than their record, each right after a longer frame of another letter: the windows
// show only what the short reply itself carries, never bytes left over from the earlier frame.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitor/UNav.h"
#include "params/ParamControlTable.h"
#include "params/URQ_Config.h"
#include "platform/widgets/LedMatrixLine.h"
#include "platform/widgets/SpectrumBars.h"
#include "platform/widgets/ValueComboBox.h"
#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "support/FrameTestText.h"
#include "support/SentFrames.h"
#include "ui_FDebug.h"
#include "ui_FRQ_Config.h"

using namespace rq;
using rq::test::AppHarness;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply before framing: deliver() wraps address, letter and payload into a frame, so the payload
// may have any length, none included.
struct Reply {
    char address;
    char letter;
    Bytes payload;
};

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A whole debug record: status byte, digital byte, channel k = 100 + k.
Bytes DebugRecord(std::uint8_t status = 0)
{
    // Two bytes in front and 32 channels of two bytes, low byte first, make 66. The largest
    // channel value, 131, fits the low byte, so the high bytes stay 0.
    Bytes b(66, 0);
    b[0] = status;
    for (std::size_t k = 0; k < 32; ++k)
        b[2 + 2 * k] = static_cast<std::uint8_t>(100 + k);
    return b;
}

// A debug record of printable bytes, so that leftovers would show as characters and names.
Bytes PrintableRecord()
{
    Bytes b(66);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>('A' + i % 26);
    return b;
}

// Parameter set 1 as the controller sends it.
Bytes ParamSet1()
{
    // Bytes 9 to 64 hold their own index, so a byte that ends up in the wrong place shows. The
    // eight letters of the name fill bytes 71 to 78; the rest stays 0.
    Bytes b(83, 0);
    for (std::size_t i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t i = 9; i < 65; ++i)
        b[i] = static_cast<std::uint8_t>(i);
    const std::string name = "Set eins";
    std::copy(name.begin(), name.end(), b.begin() + 71);
    return b;
}

Bytes RxRecord()
{
    // Eight channels of two bytes after two leading bytes, with the values 10, 20 and so on to 80.
    // A short '4' must leave the later ones of these standing.
    Bytes b(18, 0);
    for (std::size_t k = 0; k < 8; ++k)
        b[2 + 2 * k] = static_cast<std::uint8_t>(10 * (k + 1));
    return b;
}

// Built anew for each case so that no state carries over. nav is declared after the harness and so
// is destroyed before it, as it was built on the harness's context. It is null except in the cases
// for Window::Nav.
struct Rig {
    AppHarness h;
    std::unique_ptr<TFNav> nav;

    TFDebug& m() { return h.monitor(); }
    TFRQ_Config& w() { return *h.windows->FRQ_Config; }
    void deliver(const Reply& r) { h.device->deliver(rqtest::ReplyFrame(r.address, r.letter, r.payload)); }

    std::string labels()
    {
        std::string s;
        for (std::size_t k = 0; k < 16; ++k)
            s += m().ValueLabels[k]->text().toStdString() + " ";
        return s;
    }
    std::string bars()
    {
        std::string s;
        for (int k = 0; k < 8; ++k)
            s += std::to_string(w().ui().RxChannels->position(k)) + " ";
        return s;
    }
    // Puts title, set number, visibility, all boxes and all record bytes into one string, so that
    // comparing two strings finds a change in any of them.
    std::string paramWindow()
    {
        Ui::FRQ_Config& u = w().ui();
        std::string s = w().windowTitle().toStdString() + "|" + std::to_string(u.SE_ParamSet->value()) + "|" +
                        (u.PageControl1->isHidden() ? "hidden" : "shown") +
                        (u.PageControl1->isEnabled() ? " enabled|" : " disabled|");
        for (std::size_t e = 0; e < ParamControlTable::Count; ++e)
            s += w().box(e)->currentText().toStdString() + ",";
        for (const std::uint8_t b : w().record().bytes)
            s += std::to_string(b) + ".";
        return s;
    }
    // The letters of the frames sent are part of the text. A reply that makes the program send
    // something therefore changes the view even if nothing on the screen does.
    std::string version()
    {
        std::string s = m().Timer1->isActive() ? "poll runs|" : "poll stopped|";
        s += m().poll().VersionKnown ? "known|" : "unknown|";
        for (const auto& box : h.dialogs.boxes)
            s += box.caption + ": " + box.text + "|";
        for (const auto& f : test::SentFrames(h.device->written))
            s += f.letter;
        return s;
    }
};

} // namespace

TEST(ShortReplies, ShowOnlyWhatTheyCarry)
{
    enum class Window { Monitor, Params, Nav };
    struct Case {
        const char* what;
        Window window;
        std::vector<Reply> before; // the last one is longer than the short reply
        Reply reply;
        std::function<std::string(Rig&)> view;
        // Because empty means unchanged, a case that expects an empty text cannot be written this
        // way.
        std::string expected; // empty: the view as it was before the short reply
    };
    const std::string blanks17(17, ' ');
    // In the first case 0x2C, 0x01 is 0x012C = 300 and the next pair is 7; channels 2 to 15 must
    // keep 102 to 115 from the whole record. Had the display line's bytes been read on, '1' and
    // '.' would make channel 2 show 0x2E31 = 11825. In the '4' case 0x9C, 0xFF is the signed value
    // -100. The 'M' of 81 bytes is two shorter than ParamSet1(), and even that must leave the
    // window as it was.
    const std::vector<Case> cases = {
        {"'D' with two channels after a display line",
         Window::Monitor,
         {{'a', 'D', DebugRecord()}, {'a', '1', Text("Akku 11.8V Temp 23\xDF ")}},
         {'a', 'D', {0, 0, 0x2C, 0x01, 7, 0}},
         [](Rig& r) { return r.labels(); },
         "300 7 102 103 104 105 106 107 108 109 110 111 112 113 114 115 "},
        {"'D' without bytes after a display line",
         Window::Monitor,
         {{'a', 'D', DebugRecord(2)}, {'a', '0', Text("Running...          ")}},
         {'a', 'D', {}},
         [](Rig& r) { return r.m().ui().LStepStatus->text().toStdString() + "|" + r.labels(); },
         ""},
        {"'I' without bytes after a display line",
         Window::Monitor,
         {{'a', 'I', {2}}, {'a', '0', Text("Running...          ")}},
         {'a', 'I', {}},
         [](Rig& r) { return r.m().ui().LStepStatus->text().toStdString(); },
         ""},
        {"a display line of three bytes after a 'D'",
         Window::Monitor,
         {{'a', 'D', PrintableRecord()}},
         {'a', '2', Text("OK!")},
         [](Rig& r) { return r.m().displayLine(2).text(); },
         "OK!" + blanks17},
        {"a display line without bytes after a 'D'",
         Window::Monitor,
         {{'a', 'D', PrintableRecord()}},
         {'a', '3', {}},
         [](Rig& r) { return r.m().displayLine(3).text(); },
         std::string(20, ' ')},
        {"'V' without bytes after a 'D' whose fourth byte is 1",
         Window::Monitor,
         {{'a', 'D', {0, 0, 7, 1, 0, 0}}},
         {'a', 'V', {}},
         [](Rig& r) { return r.version(); },
         ""},
        {"'V' of three bytes after a 'D' whose fourth byte is 1",
         Window::Monitor,
         {{'a', 'D', {0, 0, 7, 1, 0, 0}}},
         {'a', 'V', {1, 74, 7}},
         [](Rig& r) { return r.version(); },
         ""},
        {"'A' of three bytes after a display line",
         Window::Monitor,
         {{'5', 'A', Text("Nick")}, {'a', '0', Text("Gyro-Brain V1.74    ")}},
         {'5', 'A', Text("Gas")},
         [](Rig& r) { return r.m().scope().chart().series(5).title(); },
         "Gas"},
        {"'A' without bytes after a display line",
         Window::Monitor,
         {{'5', 'A', Text("Nick")}, {'a', '0', Text("Gyro-Brain V1.74    ")}},
         {'5', 'A', {}},
         [](Rig& r) {
             // The poll's name index is part of the view, so an empty 'A' may neither rename the
             // series nor move the poll on to another name.
             return r.m().scope().chart().series(5).title() + "|" + std::to_string(r.m().poll().NameIndex);
         },
         ""},
        {"'4' with two channels after a 'D'",
         Window::Params,
         {{'a', '4', RxRecord()}, {'a', 'D', PrintableRecord()}},
         {'a', '4', {0, 0, 100, 0, 0x9C, 0xFF}},
         [](Rig& r) { return r.bars(); },
         "100 -100 30 40 50 60 70 80 "},
        {"'M' of 30 bytes after a 'D'",
         Window::Params,
         {{'a', 'L', ParamSet1()}, {'a', 'D', PrintableRecord()}},
         {'a', 'M', Bytes(30, 9)},
         [](Rig& r) { return r.paramWindow(); },
         ""},
        {"'M' of 81 bytes after a 'Q'",
         Window::Params,
         {{'a', 'L', ParamSet1()}, {'a', 'Q', Bytes(147, 'x')}},
         {'a', 'M', Bytes(81, 9)},
         [](Rig& r) { return r.paramWindow(); },
         ""},
        {"'Q' too short for the satellite count after a 'D'",
         Window::Nav,
         {{'a', 'D', PrintableRecord()}},
         {'a', 'Q', Bytes(24, 0)},
         [](Rig& r) { return r.nav->LNrSat->text().toStdString(); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.h.create();
        ASSERT_TRUE(r.h.showAndReturnToTerminal());
        r.m().show(); // the first paint creates the value labels and the series; the poll runs
        QApplication::processEvents();
        if (c.window == Window::Params) {
            r.w().show();
            QApplication::processEvents();
        }
        if (c.window == Window::Nav)
            r.nav = std::make_unique<TFNav>(r.h.ctx);
        for (const Reply& b : c.before)
            r.deliver(b);
        // Cleared before the first view is taken, so that version() starts without letters and
        // lists only what is sent because of the short reply.
        r.h.device->written.clear();
        const std::string shownBefore = c.view(r);
        r.deliver(c.reply);
        // The view before the reply was taken after the longer frames had arrived, so a change
        // those frames made themselves is not blamed on the short one.
        EXPECT_EQ(c.view(r), c.expected.empty() ? shownBefore : c.expected);
    }
}

TEST(ShortReplies, AShortSetIsNotWrittenBackAsTheNextSet)
{
    AppHarness h;
    h.create();
    ASSERT_TRUE(h.showAndReturnToTerminal());
    TFRQ_Config& w = *h.windows->FRQ_Config;
    w.show();
    QApplication::processEvents();
    const Bytes set1 = ParamSet1();
    h.device->deliver(rqtest::ReplyFrame('a', 'L', set1));
    h.device->deliver(rqtest::ReplyFrame('a', 'D', PrintableRecord()));
    // The 30 bytes are too few for a set, so set 1 must stay the current one. The printable record
    // before it would supply the rest if leftovers were used.
    h.device->deliver(rqtest::ReplyFrame('a', 'M', Bytes(30, 9)));
    h.device->written.clear();

    ASSERT_EQ(test::clickUnderMouse(w.ui().RQ_WriteParam), w.ui().RQ_WriteParam);
    std::vector<test::SentFrame> writes;
    // Sets are written with the letters 'l' to 'p'. Other frames may be sent by the same click and
    // are passed over; exactly one write must remain, and its 'l' belongs to set 1, which was read
    // with 'L'.
    for (const test::SentFrame& f : test::SentFrames(h.device->written))
        if (f.letter >= 'l' && f.letter <= 'p')
            writes.push_back(f);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].letter, 'l');
    // The comparisons below reach up to byte 78 of the payload, so a shorter one has to stop the
    // test here.
    ASSERT_GE(writes[0].payload.size(), 83u);
    EXPECT_EQ(std::string(writes[0].payload.begin() + 71, writes[0].payload.begin() + 79), "Set eins");
    EXPECT_TRUE(std::equal(set1.begin() + 9, set1.begin() + 65, writes[0].payload.begin() + 9));
}
