#pragma once

#include <stdexcept>
#include <string>

namespace orvanta::store {

// The one exception the store raises: a damaged or unsupported file, a statement it does
// not understand, or a connection used the wrong way. The message says what and where.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvanta::store
