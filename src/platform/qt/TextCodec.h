// Windows-1252 text to and from QString, at the boundary between logic and widgets.
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace rq {

QString toQString(std::string_view cp1252);
// Characters without a Windows-1252 byte become '?'.
std::string fromQString(const QString& text);

}  // namespace rq
