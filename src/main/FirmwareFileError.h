// Raised when a firmware file is missing or cannot be read; the caller hands it to the exception display.
#pragma once
#include <stdexcept>
#include <string>

namespace rq {

class FirmwareFileError : public std::runtime_error {
public:
    // message: Windows-1252 text naming the file; path: the file as given (UTF-8).
    FirmwareFileError(const std::string& message, std::string path)
        : std::runtime_error(message), path_(std::move(path))
    {
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace rq
