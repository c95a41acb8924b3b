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

// A file could not be read: the system failed to open it or failed a read of
// it (a failing disk, a network share that dropped). That is not damage:
// nothing is known of the content, so nothing may be done to the file on its
// account. Error() is the system's error number (ENOENT: it is not there).
class ReadError : public IoError {
public:
    ReadError(const std::string& message, int error);
    ~ReadError() override;
    int Error() const { return error_; }

private:
    int error_;
};

// The operation exists in the interface but this product does not serve it.
class NotImplementedError : public RuntimeError {
public:
    explicit NotImplementedError(const std::string& message);
    ~NotImplementedError() override;
};

} // namespace kit
