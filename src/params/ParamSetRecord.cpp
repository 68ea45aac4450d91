/*
 * Reads and writes the name field of the record, cutting or zero-padding text to fit its 11 bytes.
 */
#include "params/ParamSetRecord.h"

#include <algorithm>

namespace rq {

std::string ParamSetRecord::name() const
{
    std::string out;
    // The length limit ends a full 11-character name, which has no zero inside the field.
    for (std::size_t i = Name; i < Name + NameLength && bytes[i] != 0; ++i)
        out += static_cast<char>(bytes[i]);
    return out;
}

void ParamSetRecord::setName(std::string_view name)
{
    const std::size_t n = std::min(name.size(), NameLength);
    for (std::size_t i = 0; i < NameLength; ++i)
        bytes[Name + i] = i < n ? static_cast<std::uint8_t>(name[i]) : 0;
    bytes[NameEnd] = 0;
}

}  // namespace rq
