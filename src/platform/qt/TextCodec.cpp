#include "platform/qt/TextCodec.h"

#include "platform/Cp1252.h"

namespace rq {

QString toQString(std::string_view cp1252)
{
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    for (char c : cp1252)
        out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<std::uint8_t>(c)))));
    return out;
}

std::string fromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const int b = UnicodeToCp1252(ch.unicode());
        out += (b == 0 && ch.unicode() != 0) ? '?' : static_cast<char>(b);
    }
    return out;
}

}  // namespace rq
