// RIPEMD-256, Blowfish, the Base64 format, the cmCTS chaining and the two layers of an .hcx text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "firmware-crypto/Blowfish.h"
#include "firmware-crypto/CipherBlowfish.h"
#include "firmware-crypto/CipherManager.h"
#include "firmware-crypto/ECipherException.h"
#include "firmware-crypto/EStringFormat.h"
#include "firmware-crypto/HcxFile.h"
#include "firmware-crypto/HcxKeys.h"
#include "firmware-crypto/RipeMD256.h"
#include "firmware-crypto/StringFormatMime64.h"

using namespace rq;

namespace {
// Gives two lower-case digits per byte, so strings with NULs or unprintable bytes can be compared
// and shown in a failure message.
std::string Hex(const std::uint8_t* p, std::size_t n)
{
    std::string out;
    // Two digits and the terminating zero that snprintf writes.
    char buf[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        out += buf;
    }
    return out;
}
std::string Hex(std::string_view s)
{
    return Hex(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Puts the highest byte first whatever the machine's byte order: i = 0 shifts by 56, i = 7 by 0.
// The Blowfish vectors are written as numbers, while the cipher works on bytes.
std::array<std::uint8_t, 8> Bytes8(std::uint64_t v)
{
    std::array<std::uint8_t, 8> b{};
    for (int i = 0; i < 8; ++i)
        b[i] = std::uint8_t(v >> (56 - 8 * i));
    return b;
}

std::string Repeat(std::string_view part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

// Repeatable test bytes starting 11, 48, 85. As 37 is odd, 256 bytes in a row hold every value
// once, NUL included.
std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char((i * 37 + 11) & 0xFF);
    return s;
}
}  // namespace

TEST(RipeMD256, PublishedVectors)
{
    // The lengths matter as well as the texts. Padding needs a marker byte and an eight-byte
    // length, so the 56-byte text no longer fits one 64-byte block and spills into a second, and
    // the 80-byte text fills a block before the padding starts.
    const std::pair<std::string, const char*> cases[] = {
        {"", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
        {"a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
        {"abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
        {"message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
        {"abcdefghijklmnopqrstuvwxyz", "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "5740a408ac16b720b84424ae931cbb1fe363d1d0bf4017f1a89f7ea6de77a0b8"},
        {Repeat("1234567890", 8), "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
        {std::string(1000000, 'a'), "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"},
    };
    for (const auto& [text, digest] : cases) {
        auto d = THash_RipeMD256::Of(text);
        // The cut keeps the text of a million letters out of the failure message.
        EXPECT_EQ(Hex(d.data(), d.size()), digest) << text.substr(0, 20);
    }
}

TEST(RipeMD256, PiecewiseCalcEqualsOneCall)
{
    const std::string text = Pattern(1000);
    const auto whole = THash_RipeMD256::Of(text);
    // 63, 64 and 65 lie around the block size, 1 and 3 fill a block slowly, and 200 spans several
    // blocks in one call. The last piece is often shorter: with 64 it has 1000 - 15 * 64 = 40
    // bytes.
    for (std::size_t step : {1u, 3u, 63u, 64u, 65u, 200u}) {
        THash_RipeMD256 hash;
        for (std::size_t i = 0; i < text.size(); i += step)
            hash.Calc(reinterpret_cast<const std::uint8_t*>(text.data()) + i, std::min(step, text.size() - i));
        // Done adds the padding and the length, so the digest is complete only after it.
        hash.Done();
        EXPECT_EQ(hash.DigestKey(), whole) << step;
    }
}

TEST(Blowfish, PublishedVectors)
{
    struct Case {
        std::string key; // raw key bytes
        std::uint64_t plain, cipher;
    };
    // Keys holding NULs need an explicit length, or the string would end at the first one. The
    // last key has 26 bytes, so the key length isn't fixed at eight.
    const Case cases[] = {
        {std::string(8, '\0'), 0x0000000000000000, 0x4EF997456198DD78},
        {std::string(8, '\xFF'), 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
        {std::string("\x30\0\0\0\0\0\0\0", 8), 0x1000000000000001, 0x7D856F9A613063F2},
        {std::string(8, '\x11'), 0x1111111111111111, 0x2466DD878B963C9D},
        {"\x01\x23\x45\x67\x89\xAB\xCD\xEF", 0x1111111111111111, 0x61F9C3802281B096},
        {std::string(8, '\x11'), 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
        {"\xFE\xDC\xBA\x98\x76\x54\x32\x10", 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
        {"abcdefghijklmnopqrstuvwxyz", 0x424C4F5746495348 /* "BLOWFISH" */, 0x324ED0FEF413A203},
    };
    // One object serves all the cases, so each Init must replace the whole key schedule of the one
    // before.
    auto bf = std::make_unique<Blowfish>();
    for (const auto& c : cases) {
        bf->Init(reinterpret_cast<const std::uint8_t*>(c.key.data()), c.key.size());
        auto block = Bytes8(c.plain);
        // Encode and Decode work in place on eight bytes, so decoding the same block must bring
        // the plain value back.
        bf->Encode(block.data());
        EXPECT_EQ(block, Bytes8(c.cipher)) << Hex(c.key);
        bf->Decode(block.data());
        EXPECT_EQ(block, Bytes8(c.plain)) << Hex(c.key);
    }
}

TEST(HcxKeys, DefaultsAreTheAgreedBytes)
{
    // Compared without printing: the keys stay out of every log.
    EXPECT_EQ(HcxOuterKeyDefault.size(), 72u);
    EXPECT_EQ(HcxInnerKeyDefault.size(), 41u);
    EXPECT_TRUE(Hex(HcxOuterKeyDefault) ==
                "5271372d4f757465722e4c617965722f323032363a426c6f77666973682b526970654d443235363b4354535f636861696e"
                "234261736536347e4669726d77617265214b6579a73930")
        << "outer key bytes differ";
    EXPECT_TRUE(Hex(HcxInnerKeyDefault) ==
                "4779726f627261696eb0496e6e657225734b65792ddc32df3de9214c617965722e34312378797a3a29")
        << "inner key bytes differ";
    // Keys built without arguments start with both defaults.
    const HcxKeys keys;
    EXPECT_TRUE(keys.HcxOuterKey == HcxOuterKeyDefault && keys.HcxInnerKey == HcxInnerKeyDefault);
}

TEST(Mime64, DecodesByTheFormatsRules)
{
    // The decoder keeps a counter that starts at three bytes per group and loses one for each '='.
    // For "QQ==" it goes from 3 to 1, so one byte stays; for "A===" it goes to 0, so none does.
    // Expected values with NULs inside are built with a length.
    const std::pair<const char*, std::string> cases[] = {
        {"QQ==", "A"},
        {"QUE=", "AA"},
        {"QUJD", "ABC"},
        {"QUJDRA==", "ABCD"},
        {"QQ", "A"}, // missing characters of the last group count as '='
        {"QUJ", "AB"},
        {"QU JD\r\nRA\t==", "ABCD"}, // separators anywhere are skipped
        {"$(QUJD)[]{},;:-_\\*\"'", "ABC"},
        {"", ""},
        {"\r\n", ""},
        {"A===", ""},                           // the counter reaches 0: no byte of the group
        {"QQ==QUJD", std::string("A\0\0A", 4)}, // '=' inside: the counter keeps the first group whole
        {"QQ==Q===", "A"},                      // a negative counter takes back bytes already kept
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(Hex(TStringFormat_MIME64::ToStr(text)), Hex(bytes)) << text;
}

TEST(Mime64, RefusesCharactersOutsideTheTableAndGroupsOfFourPads)
{
    // "QUJD=" fails because the lone '=' opens a new group whose three missing characters also
    // count as '=', which makes four. The text with a NUL needs its length, and the last literal
    // is split because "\xC4D" would be read as a single escape.
    const std::string cases[] = {"====",
                                 "QQ==\r\n====",
                                 "QUJD=",
                                 "QUJ!",
                                 "QU.D",
                                 std::string("QU\0D", 4),
                                 "QU\xC4"
                                 "D"};
    for (const auto& text : cases) {
        // A plain try block is used because the message is checked too. ADD_FAILURE is reached
        // only when nothing was thrown, and the loop then goes on with the next text.
        try {
            TStringFormat_MIME64::ToStr(text);
            ADD_FAILURE() << "accepted " << Hex(text);
        } catch (const EStringFormat& e) {
            EXPECT_STREQ(e.what(), "Input is not an valid MIME Base 64 Format.");
        }
    }
    EXPECT_FALSE(TStringFormat_MIME64::IsValid("QU!D"));
    EXPECT_TRUE(TStringFormat_MIME64::IsValid("QU D=\t"));
}

// The counter rule written out plainly, as the oracle for the decoder's one-pass form.
std::string ReferenceToStr(std::string_view text)
{
    std::string kept;
    // The first 65 table entries are the 64 digits and '='; separators come later. A character
    // outside the table gives npos and is dropped here too, not refused, so this oracle holds only
    // for texts made of table characters.
    for (char c : text)
        if (TStringFormat_MIME64::CharTable.find(c) < 65)
            kept += c;
    while (kept.size() % 4)
        kept += '=';
    // All groups are checked before any is decoded, so four pads are refused even behind the point
    // where decoding would stop.
    for (std::size_t g = 0; g < kept.size(); g += 4)
        if (kept.compare(g, 4, "====") == 0)
            throw EStringFormat("four");
    // For "QQ==QUJD" the counter starts at 6 and the two pads leave 4. That is above 3, so the
    // first group keeps all its bytes, zeros included, and 1 is left; the second group therefore
    // keeps one byte.
    long long n = 3 * static_cast<long long>(kept.size() / 4);
    std::string out;
    for (std::size_t g = 0; g < kept.size(); g += 4) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = kept[g + k];
            v = (v << 6) | (c == '=' ? 0u : std::uint32_t(TStringFormat_MIME64::CharTable.find(c)));
            n -= c == '=';
        }
        const std::size_t before = out.size();
        // All three bytes are added first; the resize below takes back what the counter doesn't
        // allow.
        out += {char(v >> 16), char(v >> 8), char(v)};
        if (n > 3) {
            n -= 3;
            continue;
        }
        // With "QQ==Q===" the counter is 1 after the first group and -2 after the second, so the
        // length becomes 3 - 2 = 1. It can't fall below zero: a group has at most three pads, and
        // a group that passed the test above left at least 1 in the counter and three bytes in the
        // output. Groups behind this point are not read, as with the third one of "Q===Q===Q===".
        out.resize(std::size_t(static_cast<long long>(before) + n));
        break;
    }
    return out;
}

TEST(Mime64, AnyMixOfDigitsPadsAndSeparatorsFollowsTheCounterRule)
{
    // Every character here is in the table, so a refusal can come only from a group of four pads.
    const std::string alphabet = "AQgz09+/= \r\n";
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = round % 23;
        for (int i = 0; i < length; ++i) {
            // A fixed seed makes each run the same, and the unsigned product wraps by design. The
            // choice uses the upper bits because the low bits of such a generator repeat after a
            // few steps.
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        std::string expected, got;
        bool expectedRefused = false, refused = false;
        try {
            expected = ReferenceToStr(text);
        } catch (const EStringFormat&) {
            expectedRefused = true;
        }
        try {
            got = TStringFormat_MIME64::ToStr(text);
        } catch (const EStringFormat&) {
            refused = true;
        }
        // Refusal is compared first. When both sides refuse, both strings are still empty and the
        // next check passes.
        ASSERT_EQ(refused, expectedRefused) << text;
        ASSERT_EQ(Hex(got), Hex(expected)) << text;
    }
}

TEST(Mime64, StrToWritesStandardBase64ThatToStrReadsBack)
{
    EXPECT_EQ(TStringFormat_MIME64::StrTo("A"), "QQ==");
    EXPECT_EQ(TStringFormat_MIME64::StrTo("AA"), "QUE=");
    EXPECT_EQ(TStringFormat_MIME64::StrTo("ABC"), "QUJD");
    // Lengths 0 to 19 meet each remainder of three several times, so endings with no, one and two
    // pads are all read back.
    for (std::size_t n = 0; n < 20; ++n) {
        const std::string bytes = Pattern(n);
        EXPECT_EQ(TStringFormat_MIME64::ToStr(TStringFormat_MIME64::StrTo(bytes)), bytes) << n;
    }
}

TEST(CipherBlowfish, KeySetUpFromTheKeyTextsDigest)
{
    TCipher_Blowfish cipher;
    EXPECT_FALSE(cipher.Initialized());
    // A null vector asks the cipher to derive one from the key.
    cipher.InitKey("secret", nullptr);
    EXPECT_TRUE(cipher.Initialized());
    EXPECT_TRUE(cipher.KeySet());

    // The Blowfish key is the 32-byte digest; the initial vector is the encryption of eight 0xFF bytes.
    const auto digest = THash_RipeMD256::Of("secret");
    Blowfish bf;
    bf.Init(digest.data(), digest.size());
    std::array<std::uint8_t, 8> iv;
    iv.fill(0xFF);
    bf.Encode(iv.data());
    EXPECT_EQ(cipher.Vector(), iv);
    EXPECT_EQ(cipher.Feedback(), iv);

    // A vector passed in is taken as it stands, without being enciphered.
    const std::uint8_t given[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cipher.InitKey("secret", given);
    EXPECT_EQ(Hex(cipher.Vector().data(), 8), "0102030405060708");
}

TEST(CipherBlowfish, CtsChainingOfWholeBlocksAndTheRemainder)
{
    TCipher_Blowfish cipher;
    cipher.InitKey("chain", nullptr);
    const auto digest = THash_RipeMD256::Of("chain");
    Blowfish bf;
    bf.Init(digest.data(), digest.size());
    const auto iv = cipher.Vector();

    // 13 bytes: one whole block, then 5 bytes from the enciphered feedback.
    const std::string plain = "0123456789abc";
    std::string data = plain;
    cipher.EncodeBuffer(reinterpret_cast<std::uint8_t*>(data.data()), data.size());
    ASSERT_EQ(data.size(), 13u);

    // The expected bytes are worked out by hand with the bare block cipher. The feedback starts as
    // the initial vector and is mixed into the plain block before enciphering.
    std::array<std::uint8_t, 8> f = iv, y{};
    for (int k = 0; k < 8; ++k)
        y[k] = std::uint8_t(plain[k]) ^ f[k];
    bf.Encode(y.data());
    EXPECT_EQ(Hex(data.substr(0, 8)), Hex(y.data(), 8));
    // The next feedback is the old one XORed with the cipher block. In ordinary CBC it would be
    // the cipher block alone.
    for (int k = 0; k < 8; ++k)
        f[k] ^= y[k];
    // Enciphering a copy keeps the old feedback for the update below.
    auto s = f;
    bf.Encode(s.data());
    // The five remaining bytes are only XORed with the start of s, so the data needs no padding
    // and stays 13 bytes long.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(std::uint8_t(data[8 + k]), std::uint8_t(plain[8 + k] ^ s[k])) << k;
    // All eight bytes of s go in although five were used, so the final feedback doesn't depend on
    // the remainder itself.
    for (int k = 0; k < 8; ++k)
        f[k] ^= s[k];
    EXPECT_EQ(cipher.Feedback(), f);

    // Decoding from the same start gives the text back and leaves the same feedback.
    cipher.Done();
    // Done has put the feedback back to the initial vector and kept the key. Without it decoding
    // would start from f and the first block would come out wrong.
    cipher.DecodeBuffer(reinterpret_cast<std::uint8_t*>(data.data()), data.size());
    EXPECT_EQ(data, plain);
    EXPECT_EQ(cipher.Feedback(), f);
}

TEST(CipherManager, DecodeStringInvertsEncodeStringAndKeepsTheLength)
{
    TCipherManager manager;
    manager.InitKey("k");
    // The sizes lie on both sides of the 8-byte block and the 4096-byte piece. The second decoding
    // of each text shows that no feedback is carried from one call to the next.
    for (std::size_t n : {1u, 7u, 8u, 13u, 4095u, 4096u, 4097u, 10000u}) {
        const std::string plain = Pattern(n);
        const std::string text = manager.EncodeString(plain);
        EXPECT_EQ(TStringFormat_MIME64::ToStr(text).size(), n);
        EXPECT_EQ(manager.DecodeString(text), plain) << n;
        EXPECT_EQ(manager.DecodeString(text), plain) << "second decoding of " << n;
    }
}

TEST(CipherManager, PiecesOf4096BytesDecodeAsOnePiece)
{
    TCipherManager manager;
    manager.InitKey("pieces");
    // 4096 is 512 whole blocks, so the piece borders fall on block borders and only the last 13
    // bytes reach the remainder step. A piece size that isn't a multiple of 8 would use that step
    // too early. Arbitrary bytes will do as cipher text, since both sides only decode.
    const std::string cipherBytes = Pattern(3 * 4096 + 13);
    const std::string viaManager = manager.DecodeString(TStringFormat_MIME64::StrTo(cipherBytes));

    TCipher_Blowfish cipher;
    cipher.InitKey("pieces", nullptr);
    std::string onePiece = cipherBytes;
    cipher.DecodeBuffer(reinterpret_cast<std::uint8_t*>(onePiece.data()), onePiece.size());
    EXPECT_EQ(viaManager, onePiece);
}

TEST(CipherManager, ErrorsAndTheEmptyText)
{
    TCipherManager manager;
    EXPECT_EQ(manager.DecodeString(""), ""); // no key needed
    try {
        // The text is proper Base64, so the missing key is the only reason to fail.
        manager.DecodeString("QUJD");
        ADD_FAILURE() << "decoded without a key";
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.ErrorCode, 3);
        EXPECT_STREQ(e.what(), "TCipher_Blowfish is not initialized call Init() or InitKey() before.");
    }
    manager.InitKey("x");
    EXPECT_THROW(manager.DecodeString("QU!D"), EStringFormat);
    // The cipher keeps its key after a refused text; the next decoding starts at the initial vector again.
    const std::string text = manager.EncodeString("payload");
    EXPECT_THROW(manager.DecodeString("===="), EStringFormat);
    EXPECT_EQ(manager.DecodeString(text), "payload");
}

TEST(HcxText, TwoLayersRoundTripAndCutAtNul)
{
    const HcxKeys keys;
    const std::string hex = ":0400000001020304F2\r\n:00000001FF\r\n";
    const std::string file = EncodeHcxText(hex, keys);
    // The outer layer is Base64 text, so nothing outside the table may appear in the file.
    EXPECT_EQ(file.find_first_not_of(TStringFormat_MIME64::CharTable), std::string::npos);
    EXPECT_EQ(DecodeHcxText(file, keys), hex);
    EXPECT_EQ(DecodeHcxText("", keys), "");

    // A NUL in the final text ends it.
    EXPECT_EQ(DecodeHcxText(EncodeHcxText(std::string("abc\0def", 7), keys), keys), "abc");

    // A NUL in the inner text ends it before the second stage, so what follows it is never decoded.
    TCipherManager manager;
    // The layers are built by hand, inner key first, because the tail has to be added between the
    // two stages.
    manager.InitKey(keys.HcxInnerKey);
    std::string inner = manager.EncodeString(hex);
    // The length of 15 covers the NUL and the 14 characters behind it. The '!' would be refused by
    // the Base64 decoder, so getting hex back shows that the cut comes first.
    inner += std::string("\0!!not base64!!", 15);
    manager.InitKey(keys.HcxOuterKey);
    EXPECT_EQ(DecodeHcxText(manager.EncodeString(inner), keys), hex);

    // The inner layer is made first: decoding with the keys swapped fails.
    const HcxKeys swapped{keys.HcxInnerKey, keys.HcxOuterKey};
    // A wrong key may end in an exception or in meaningless bytes, and both count as failing.
    // After an exception the result stays empty, which differs from hex as well.
    std::string result;
    try {
        result = DecodeHcxText(file, swapped);
    } catch (const std::exception&) {
    }
    EXPECT_NE(result, hex);
}
