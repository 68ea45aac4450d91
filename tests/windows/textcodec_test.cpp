// Windows-1252 text to and from QString.
#include <gtest/gtest.h>

#include "platform/qt/TextCodec.h"

using namespace rq;

TEST(TextCodec, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString text = toQString(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(fromQString(text), all);
}

TEST(TextCodec, HighBytesMapToTheirCharacters)
{
    EXPECT_EQ(toQString("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(toQString("Schnittstelle \xF6" "ffnen"), QString::fromUtf8("Schnittstelle \xC3\xB6" "ffnen"));
    EXPECT_EQ(fromQString(QString::fromUtf8("\xE2\x80\x9E\xC3\x9F")), "\x84\xDF");
}

TEST(TextCodec, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    // U+4E2D, then U+1F600 (a surrogate pair in UTF-16), then a lone surrogate.
    QString text = QString::fromUtf8("\xE4\xB8\xAD" "a" "\xF0\x9F\x98\x80" "b");
    text.append(QChar(0xD800));
    EXPECT_EQ(fromQString(text), "?a?b?");
}
