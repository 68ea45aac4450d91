// The parameter window's requests and the replies it reads, byte by byte.
#include <gtest/gtest.h>

#include <vector>

#include "params/ParamExchange.h"

using namespace rq;

TEST(ParamExchange, ReadRequestCarriesTheSetNumberInOneGroup)
{
    // The data is padded with zeros to a whole group of three bytes, while length counts only the
    // one that carries the set number.
    for (const std::uint8_t set : {std::uint8_t{1}, std::uint8_t{5}, CurrentParamSet}) {
        const ParamRequest r = ReadParamSetRequest(set);
        EXPECT_EQ(r.command, 'q');
        EXPECT_EQ(r.length, 1u);
        EXPECT_EQ(r.data, (std::vector<std::uint8_t>{set, 0, 0}));
    }
}

TEST(ParamExchange, WriteRequestLetterAndRecordBytes)
{
    ParamSetRecord record;
    // The values fall from 255 to 173 over the 83 bytes, so none of them is zero and the padding
    // byte can be told from the record.
    for (std::size_t i = 0; i < ParamSetRecord::Size; ++i)
        record[i] = static_cast<std::uint8_t>(255 - i);
    for (int set = 1; set <= 5; ++set) {
        const ParamWrite w = WriteParamSetRequest(set, record);
        ASSERT_TRUE(w.request) << set;
        EXPECT_FALSE(w.refusal);
        // Sets 1 to 5 give the letters 'l' to 'p'.
        EXPECT_EQ(w.request->command, 'k' + set);
        EXPECT_EQ(w.request->length, 83u);
        // 28 whole groups: the record and one zero byte.
        ASSERT_EQ(w.request->data.size(), 84u);
        EXPECT_TRUE(std::equal(record.bytes.begin(), record.bytes.end(), w.request->data.begin()));
        EXPECT_EQ(w.request->data.back(), 0);
    }
}

TEST(ParamExchange, TheDefaultSetIsRefusedAndNoSetBeyondFiveIsWritten)
{
    const ParamSetRecord record;
    for (const int set : {0, -1}) {
        const ParamWrite w = WriteParamSetRequest(set, record);
        EXPECT_FALSE(w.request);
        ASSERT_TRUE(w.refusal);
        EXPECT_EQ(w.refusal->caption, "FEHLER");
        EXPECT_EQ(w.refusal->text, "Der Default-Parametersatz [0] kann nur gelesen und nicht geschrieben werden!");
        EXPECT_EQ(w.refusal->icon, MsgIcon::Error);
    }
    // "k" + 6 would be the read request "q".
    const ParamWrite beyond = WriteParamSetRequest(6, record);
    // Set 6 yields neither a request nor a refusal, so a caller has to test both members before it
    // uses one.
    EXPECT_FALSE(beyond.request);
    EXPECT_FALSE(beyond.refusal);
}

TEST(ParamExchange, ReadTimeoutMessage)
{
    const ParamMessage m = ParamReadTimeoutMessage();
    EXPECT_EQ(m.caption, "FEHLER");
    EXPECT_EQ(m.text, "Keine Daten von Gyro-Brain empfangen !\n\nNo data received from Gyro-Brain !");
    EXPECT_EQ(m.icon, MsgIcon::Error);
}

TEST(ParamExchange, ReceiverChannelsAreSignedLowByteFirstFromByteTwo)
{
    // 18 bytes less the two leading ones leave eight channels. 0x9C with 0xFF is 0xFF9C, or 65436
    // - 65536 = -100, and 0x7F with 0xFF is -129. The last four bytes stay zero and read as two
    // channels of 0.
    std::vector<std::uint8_t> payload(18, 0);
    payload[0] = 0x7F; // bytes 0..1 are not channels
    payload[1] = 0x7F;
    const std::uint8_t channels[] = {0x64, 0x00, 0x9C, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x80, 0x00, 0x7F, 0xFF};
    std::copy(std::begin(channels), std::end(channels), payload.begin() + 2);
    const auto v = DecodeRxChannels(payload);
    EXPECT_EQ(v, (std::vector<std::int16_t>{100, -100, 32767, -32768, 128, -129, 0, 0}));
}
