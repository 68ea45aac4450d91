// Raised by a cipher that is used wrongly; ErrorCode tells how.
#pragma once
#include <stdexcept>
#include <string>

namespace rq {

class ECipherException : public std::runtime_error {
public:
    // Deciphering or enciphering before a key was set.
    static constexpr int ErrNotInitialized = 3;

    ECipherException(int errorCode, const std::string& message) : std::runtime_error(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

}  // namespace rq
