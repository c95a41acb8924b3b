#pragma once

#include <stdexcept>
#include <string>

namespace kit {

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message);
    ~RuntimeError() override;
};

// A file or device could not be read or written.
class IoError : public RuntimeError {
public:
    explicit IoError(const std::string& message);
    ~IoError() override;
};

// The operation exists in the interface but this product does not serve it.
class NotImplementedError : public RuntimeError {
public:
    explicit NotImplementedError(const std::string& message);
    ~NotImplementedError() override;
};

} // namespace kit
