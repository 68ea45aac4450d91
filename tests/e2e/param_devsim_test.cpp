// The parameter window in the real program against rq-devsim over a pseudo-terminal: sets read,
// changed, written and read back, and a set's trip through a parameter file.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "params/URQ_Config.h"
#include "platform/qt/QtSerialDevice.h"
#include "platform/widgets/CheckGroup.h"
#include "platform/widgets/ValueComboBox.h"
#include "support/AppHarness.h"
#include "support/DevsimProcess.h"
#include "ui_FRQ_Config.h"

using namespace rq;
using rq::test::AppHarness;

namespace {

constexpr std::size_t SchubMax = 10; // CBSchubMax, record byte 19

struct ParamDevsim : ::testing::Test {
    test::DevsimProcess sim{{"--free-text", "0"}};
    AppHarness h;

    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        h.useRealPort(sim.path());
        h.create();
        ASSERT_TRUE(h.showAndReturnToTerminal());
        ASSERT_TRUE(h.main().ComPort1().isOpen());
        w().show();
        // The showing asks for the current set, set 1.
        ASSERT_TRUE(waitForCaption("Parametersatz 1 : Set 1"));
    }

    TFRQ_Config& w() { return *h.windows->FRQ_Config; }
    Ui::FRQ_Config& u() { return w().ui(); }
    bool waitForCaption(const std::string& caption)
    {
        return AppHarness::waitFor([&] { return w().windowTitle().toStdString() == caption; }, 5000);
    }
    bool read(int set, const std::string& caption)
    {
        u().SE_ParamSet->setValue(set);
        u().RQ_ReadParam->click();
        return waitForCaption(caption);
    }
    void write(int set)
    {
        u().SE_ParamSet->setValue(set);
        u().RQ_WriteParam->click();
    }
};

TEST_F(ParamDevsim, AChangedSetIsWrittenAndComesBackFromTheController)
{
    ASSERT_TRUE(read(3, "Parametersatz 3 : Set 3"));
    EXPECT_EQ(w().box(SchubMax)->currentText().toStdString(), "170");
    w().box(SchubMax)->setEditText(QStringLiteral("123"));
    u().EName->setText(QStringLiteral("E2E"));
    write(3);

    ASSERT_TRUE(read(2, "Parametersatz 2 : Set 2"));
    ASSERT_TRUE(read(3, "Parametersatz 3 : E2E"));
    EXPECT_EQ(w().box(SchubMax)->currentText().toStdString(), "123");
    const ParamSetRecord& r = w().record();
    EXPECT_EQ(r[19], 123);
    // The bytes no control shows went back as the controller had them.
    EXPECT_EQ(r[67], 0x11);
    EXPECT_EQ(r[68], 0x22);
    EXPECT_EQ(r[69], 0x33);
    EXPECT_EQ(r[70], 0x43);
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

TEST_F(ParamDevsim, ASetTravelsControllerWindowFileWindowControllerWithEveryByte)
{
    ASSERT_TRUE(read(2, "Parametersatz 2 : Set 2"));
    const ParamSetRecord asRead = w().record();
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("set2.rqp")).toStdString();
    h.dialogs.files = {file};
    u().BParamSave->click();

    // Edits after the save are replaced by the load.
    u().EName->setText(QStringLiteral("scratch"));
    w().box(SchubMax)->setEditText(QStringLiteral("7"));
    u().CBGlobalConfig->setItemChecked(5, true);
    h.dialogs.files = {file};
    u().BParamLoad->click();
    EXPECT_EQ(u().EName->text().toStdString(), "Set 2");

    write(5);
    ASSERT_TRUE(read(1, "Parametersatz 1 : Set 1"));
    ASSERT_TRUE(read(5, "Parametersatz 5 : Set 2"));
    const ParamSetRecord& back = w().record();
    for (std::size_t i = 0; i < ParamSetRecord::Size; ++i)
        EXPECT_EQ(back[i], asRead[i]) << "byte " << i;
    EXPECT_EQ(back[70], 0x42); // set 2's, not set 5's
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

} // namespace
