// The local calendar time of a moment, on both platforms' thread-safe calls.
#pragma once
#include <ctime>

namespace rq {

inline std::tm LocalTimeOf(std::time_t t)
{
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

}  // namespace rq
