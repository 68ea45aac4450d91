// The main window's port selector: bound to the port's name, chosen with the mouse, and a port that
// will not open on the new name reported in the terminal.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include "platform/widgets/ComComboBox.h"
#include "platform/widgets/ComLed.h"
#include "platform/widgets/ComTerminal.h"
#include "support/AppHarness.h"
#include "support/ClickThrough.h"
#include "support/TerminalText.h"
#include "ui_FMain.h"

using namespace rq;
using rq::test::AppHarness;

namespace {

constexpr const char* OpenFailedLine = "FEHLER: Konnte COM-Port nicht \xF6" "ffnen !";

// Opens the selector's list with a click at its centre on the main window, then clicks the entry.
bool chooseWithTheMouse(ComComboBox* box, const QString& entry)
{
    QWidget* hit = test::clickUnderMouse(box);
    if (hit != box && !box->isAncestorOf(hit))
        return false;
    QAbstractItemView* list = box->view();
    if (!AppHarness::waitFor([list] { return list->isVisible(); }, 2000))
        return false;
    const int row = box->findText(entry);
    if (row < 0)
        return false;
    // The list ignores a release that comes within a double-click time of its opening (the release of
    // the press that opened it).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect item = list->visualRect(list->model()->index(row, 0));
    test::clickUnderMouseAt(list->viewport(), item.center());
    return AppHarness::waitFor([list] { return !list->isVisible(); }, 2000);
}

struct PortSelector : ::testing::Test {
    AppHarness h;
    ComComboBox* box() { return h.main().ui().ComComboBox1; }
    std::string terminal() { return test::TerminalText(h.main().ComTerminal1()); }

    // Starts with the stored port and the system list given (the stored port not added beforehand).
    void start(const std::string& storedPort, const QStringList& systemList, int storedIndex = 0)
    {
        h.settings.setValue("Setup", "ComPort1.Port", storedPort);
        h.settings.setValue("Setup", "ComComboBox1.Tag", std::to_string(storedIndex));
        h.create();
        box()->setPorts(systemList, QString());
        ASSERT_TRUE(h.showAndReturnToTerminal());
        ASSERT_TRUE(h.device->isOpen());
    }
};

}  // namespace

TEST_F(PortSelector, APortTheSystemDoesNotListIsAddedAndShown)
{
    start("/dev/pts/7", {"/dev/ttyS0", "/dev/ttyS1"});
    EXPECT_EQ(h.device->openedName, "/dev/pts/7");
    EXPECT_EQ(box()->currentText(), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(box()->count(), 3);
    // Shown once: binding it again adds nothing.
    box()->showPort(QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(box()->count(), 3);
}

TEST_F(PortSelector, ChoosingAPortWithTheMouseReopensItThere)
{
    start("/dev/ttyS0", {"/dev/ttyS0", "/dev/ttyUSB0"});
    ASSERT_TRUE(chooseWithTheMouse(box(), QStringLiteral("/dev/ttyUSB0")));
    EXPECT_TRUE(h.device->isOpen());
    EXPECT_EQ(h.device->openedName, "/dev/ttyUSB0");
    EXPECT_EQ(box()->currentText(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(box()->tag(), 1);
    EXPECT_EQ(terminal().find(OpenFailedLine), std::string::npos);
}

TEST_F(PortSelector, APortThatWillNotOpenIsReportedAsAtStartUp)
{
    start("/dev/ttyS0", {"/dev/ttyS0", "/dev/ttyUSB0"});
    h.device->failOpen = true;
    ASSERT_TRUE(chooseWithTheMouse(box(), QStringLiteral("/dev/ttyUSB0")));
    EXPECT_FALSE(h.device->isOpen());
    EXPECT_FALSE(h.main().ui().ComLed1->isLit());
    EXPECT_NE(terminal().find(OpenFailedLine), std::string::npos);
    EXPECT_TRUE(test::TerminalHasColour(h.main().ComTerminal1(), "FEHLER", AlertColour));
    // The selector still names the port, which now carries the new name (closed).
    EXPECT_EQ(box()->currentText(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(h.main().ComPort1().portName(), "/dev/ttyUSB0");
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

TEST_F(PortSelector, AClosedPortOnlyTakesTheNameWithoutAMessage)
{
    start("/dev/ttyS0", {"/dev/ttyS0", "/dev/ttyUSB0"});
    h.main().ComLed1Click();
    ASSERT_FALSE(h.device->isOpen());
    h.device->failOpen = true;
    ASSERT_TRUE(chooseWithTheMouse(box(), QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(h.main().ComPort1().portName(), "/dev/ttyUSB0");
    EXPECT_EQ(terminal().find(OpenFailedLine), std::string::npos);
}
