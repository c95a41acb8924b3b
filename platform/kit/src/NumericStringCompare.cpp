/*
 * Orders strings as people read the numbers in them. Runs of digits compare by value and other
 * runs by bytes, so "song 9" comes before "song 10".
 */
#include "kit/NumericStringCompare.h"

#include <cctype>

namespace kit {
namespace {

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view TakeRun(std::string_view s, std::size_t& pos)
{
    std::size_t start = pos;
    // pos must be below s.size(); the run is all digits or all non-digits, as s[pos] is.
    bool digits = IsDigit(s[pos]);
    while (pos < s.size() && IsDigit(s[pos]) == digits) {
        ++pos;
    }
    return s.substr(start, pos - start);
}

int CompareNumberRuns(std::string_view a, std::string_view b)
{
    auto strip = [](std::string_view v) {
        std::size_t i = 0;
        // Leading zeros go but one digit stays: "007" becomes "7", "000" becomes "0".
        while (i + 1 < v.size() && v[i] == '0') {
            ++i;
        }
        return v.substr(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int NumericStringCompare::Compare(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = IsDigit(a[i]);
        bool db = IsDigit(b[j]);
        if (da != db) {
            return da ? -1 : 1; // numbers before words
        }
        std::string_view ra = TakeRun(a, i);
        std::string_view rb = TakeRun(b, j);
        int c = da ? CompareNumberRuns(ra, rb) : ra.compare(rb);
        if (c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1; // a prefix comes first
    }
    // Equal by value, as "07" and "7": the bytes decide ("07" first), so distinct strings never
    // compare equal.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool NumericStringCompare::operator()(std::string_view a, std::string_view b) const
{
    return Compare(a, b) < 0;
}

} // namespace kit
