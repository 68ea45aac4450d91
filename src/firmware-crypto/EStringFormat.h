// Raised when a text is not valid in the text format that is to decode it.
#pragma once
#include <stdexcept>
#include <string>

namespace rq {

class EStringFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rq
