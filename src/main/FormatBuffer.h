// The 250-byte buffer into which one terminal line or message text is formatted at a time.
#pragma once
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace rq {

class FormatBuffer {
public:
    static constexpr std::size_t Size = 250;

    template <class... Args>
    std::string format(const char* fmt, Args... args)
    {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
        const int n = std::snprintf(buffer_.data(), buffer_.size(), fmt, args...);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        if (n < 0)
            return {};
        return std::string(buffer_.data(), std::min<std::size_t>(static_cast<std::size_t>(n), Size - 1));
    }

private:
    std::array<char, Size> buffer_{};
};

}  // namespace rq
