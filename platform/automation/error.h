#pragma once

#include <stdexcept>
#include <string>

namespace automation {

// What an automation object throws when a call fails; the layer keeps its text as the last
// error.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace automation
