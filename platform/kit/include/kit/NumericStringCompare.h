#pragma once

#include <string>
#include <string_view>

namespace kit {

// Orders song numbers as people read them: runs of digits compare by their value,
// everything else by character, so "2" < "10" and "12" < "12A" < "13".
// A strict weak ordering: texts that only differ in leading zeros ("01", "1")
// are still told apart by a final plain comparison.
struct NumericStringCompare {
    bool operator()(std::string_view a, std::string_view b) const;
    static int Compare(std::string_view a, std::string_view b);
};

} // namespace kit
