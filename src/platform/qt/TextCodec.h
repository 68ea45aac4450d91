// Windows-1252 text <-> QString, at the widget boundary.
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace rq {

QString toQString(std::string_view cp1252);
std::string fromQString(const QString& text);

}  // namespace rq
