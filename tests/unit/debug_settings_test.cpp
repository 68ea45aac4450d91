// The monitor's stored settings of section "Debug": round trip, missing and bad values, the series mask.
#include <gtest/gtest.h>

#include "monitor/DebugSettings.h"
#include "platform/fake/MemorySettings.h"

using namespace rq;

// Saves a fully changed object, checks a few stored texts literally, then loads them into a fresh
// object. The literal checks pin the key names and number formats; a round trip alone would still
// pass if save and load changed both together.
TEST(DebugSettings, SaveThenLoadGivesTheSameValuesUnderTheirNames)
{
    DebugSettings s;
    // The values differ from the defaults that the next test checks, so a key that load skipped
    // would show up as a default.
    s.SEAnzahlPunkte_Value = 500;
    s.REDebugIntervall_Value = 250;
    s.RERemoteDisplayIntervall_Value = 300;
    s.RBAnalog_Checked = false;
    s.RBDigital_Checked = true;
    s.SEAdresse_Value = 26;
    s.SEAnzahlSPS_Value = 3;
    s.An4_Value = 1;
    s.An5_Value = 2;
    s.An6_Value = 3;
    s.An7_Value = 255;
    // Sets the top and the bottom bit. Read as a signed number this is 2147483649 - 4294967296 =
    // -2147483647, the text expected below.
    s.ActiveSeries = 0x80000001u;
    s.Left = 12;
    s.Top = 34;
    MemorySettings store;
    s.save(store);

    EXPECT_EQ(store.value("Debug", "SEAnzahlPunkte.Value"), "500");
    EXPECT_EQ(store.value("Debug", "RBDigital.Checked"), "1");
    EXPECT_EQ(store.value("Debug", "An7.Value"), "255");
    EXPECT_EQ(store.value("Debug", "ActiveSeries"), "-2147483647"); // a 32-bit signed number
    // save must also ask the store to sync at least once; how often is left open.
    EXPECT_GE(store.syncs, 1);

    // A new object, so nothing can be left over from the one that was saved.
    DebugSettings back;
    back.load(store);
    EXPECT_EQ(back.SEAnzahlPunkte_Value, 500);
    EXPECT_EQ(back.REDebugIntervall_Value, 250);
    EXPECT_EQ(back.RERemoteDisplayIntervall_Value, 300);
    EXPECT_FALSE(back.RBAnalog_Checked);
    EXPECT_TRUE(back.RBDigital_Checked);
    EXPECT_EQ(back.SEAdresse_Value, 26);
    EXPECT_EQ(back.SEAnzahlSPS_Value, 3);
    EXPECT_EQ(back.An4_Value, 1);
    EXPECT_EQ(back.An5_Value, 2);
    EXPECT_EQ(back.An6_Value, 3);
    EXPECT_EQ(back.An7_Value, 255);
    EXPECT_EQ(back.ActiveSeries, 0x80000001u);
    EXPECT_EQ(back.Left, 12);
    EXPECT_EQ(back.Top, 34);
}

TEST(DebugSettings, AnEmptyStoreGivesTheDefaults)
{
    MemorySettings store;
    DebugSettings s;
    s.load(store);
    EXPECT_EQ(s.SEAnzahlPunkte_Value, 200);
    EXPECT_EQ(s.REDebugIntervall_Value, 100);
    EXPECT_EQ(s.RERemoteDisplayIntervall_Value, 150);
    EXPECT_TRUE(s.RBAnalog_Checked);
    EXPECT_FALSE(s.RBDigital_Checked);
    EXPECT_EQ(s.SEAdresse_Value, 0);
    EXPECT_EQ(s.SEAnzahlSPS_Value, 1);
    // The low sixteen bits are set: series 0 to 15 are on and the upper sixteen are off.
    EXPECT_EQ(s.ActiveSeries, 65535u);
    EXPECT_EQ(s.Left, -1);
    EXPECT_EQ(s.WebAddress, "www.rotorquadra.de");
}

TEST(DebugSettings, MissingMalformedOrOutOfRangeValuesKeepThePresentOnes)
{
    // Each row stores one bad text under one key. The numeric rows lie outside what load accepts,
    // for example 27 for the address, where 26 loads in the first test. 4294967296 is one above
    // the largest unsigned 32-bit number and -2147483649 one below the smallest signed one.
    const struct {
        const char* key;
        const char* stored;
    } cases[] = {
        {"SEAnzahlPunkte.Value", "9"},
        {"SEAnzahlPunkte.Value", "1001"},
        {"REDebugIntervall.Value", "49"},
        {"RERemoteDisplayIntervall.Value", "10001"},
        {"SEAdresse.Value", "27"},
        {"SEAdresse.Value", "-1"},
        {"SEAnzahlSPS.Value", "0"},
        {"An4.Value", "256"},
        {"An7.Value", "abc"},
        {"RBAnalog.Checked", "maybe"},
        {"ActiveSeries", "4294967296"},
        {"ActiveSeries", "-2147483649"},
        {"ActiveSeries", ""},
    };
    // Every row gets its own store and settings, so a failure belongs to the one text named in its
    // message.
    for (const auto& c : cases) {
        DebugSettings present;
        // Chosen to differ from the defaults: a load that fell back to 200 instead of keeping 333
        // would fail.
        present.SEAnzahlPunkte_Value = 333;
        present.REDebugIntervall_Value = 450;
        present.RERemoteDisplayIntervall_Value = 650;
        present.SEAdresse_Value = 5;
        present.SEAnzahlSPS_Value = 4;
        present.An4_Value = 44;
        present.An7_Value = 77;
        present.RBAnalog_Checked = false;
        present.ActiveSeries = 7;
        DebugSettings loaded = present;
        MemorySettings store;
        store.setValue("Debug", c.key, c.stored);
        loaded.load(store);
        // All the fields are checked for every row, not just the one with the bad text. The others
        // have no key in the store, which covers the case of missing values.
        EXPECT_EQ(loaded.SEAnzahlPunkte_Value, 333) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.REDebugIntervall_Value, 450) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.RERemoteDisplayIntervall_Value, 650) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.SEAdresse_Value, 5) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.SEAnzahlSPS_Value, 4) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.An4_Value, 44) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.An7_Value, 77) << c.key << "=" << c.stored;
        EXPECT_FALSE(loaded.RBAnalog_Checked) << c.key << "=" << c.stored;
        EXPECT_EQ(loaded.ActiveSeries, 7u) << c.key << "=" << c.stored;
    }
}

TEST(DebugSettings, SeriesMaskReadsSignedAndUnsignedForms)
{
    // Both spellings of a mask are accepted: "-1" and "4294967295" each give all 32 bits, and
    // "-2147483648" gives bit 31 alone. The smallest and largest numbers here are the direct
    // neighbours of the two refused in the test above.
    const struct {
        const char* stored;
        std::uint32_t mask;
    } cases[] = {
        {"65535", 65535u}, {"-1", 0xFFFFFFFFu}, {"-2147483648", 0x80000000u}, {"4294967295", 0xFFFFFFFFu}, {"0", 0u}};
    for (const auto& c : cases) {
        MemorySettings store;
        store.setValue("Debug", "ActiveSeries", c.stored);
        DebugSettings s;
        s.load(store);
        EXPECT_EQ(s.ActiveSeries, c.mask) << c.stored;
    }
}
