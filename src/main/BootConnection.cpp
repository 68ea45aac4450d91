#include "main/BootConnection.h"

#include <algorithm>
#include <cstring>

namespace rq {

void BootConnectionState::ClearRx()
{
    BootRxBuffer[0] = 0;
    BootRxCount = 0;
}

void BootConnectionState::AppendRx(const std::uint8_t* data, std::size_t size)
{
    // Guards against a count set from outside beyond the buffer.
    const std::size_t start = std::min<std::size_t>(BootRxCount, BootRxCapacity);
    const std::size_t n = std::min(size, BootRxCapacity - start);
    if (n > 0)
        std::memcpy(BootRxBuffer.data() + start, data, n);
    BootRxCount = static_cast<std::uint32_t>(start + n);
    BootRxBuffer[BootRxCount] = 0;
}

}  // namespace rq
