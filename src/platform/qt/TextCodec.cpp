#include "platform/qt/TextCodec.h"

#include <QList>

#include "platform/Cp1252.h"

namespace rq {

QString toQString(std::string_view cp1252)
{
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    // Every Windows-1252 character lies in the Basic Multilingual Plane: one QChar each.
    for (char c : cp1252)
        out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<std::uint8_t>(c)))));
    return out;
}

std::string fromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (char32_t cp : text.toUcs4()) {
        const int byte = UnicodeToCp1252(cp);
        out += (byte == 0 && cp != 0) ? '?' : static_cast<char>(byte);
    }
    return out;
}

}  // namespace rq
