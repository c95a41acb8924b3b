#pragma once

#include <cctype>
#include <string>

namespace mivo::test {

// A table row's description as a GoogleTest name: letters and digits kept,
// everything else an underscore (GoogleTest accepts nothing else).
inline std::string CaseName(const std::string& description)
{
    std::string name = description;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

} // namespace mivo::test
