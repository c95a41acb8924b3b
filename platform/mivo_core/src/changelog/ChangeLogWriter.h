#pragma once

#include <CL/ChangeLog.h>

#include <string>

namespace CL {

// The text of a "*.logdata" file for a changelog (docs/changelog-format.md).
class ChangeLogWriter {
public:
    // Throws kit::IoError when a value cannot be written (a float that is not
    // finite).
    static std::string WriteText(const ChangeLog& changelog);
};

} // namespace CL
