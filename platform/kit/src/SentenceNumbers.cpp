#include <kit/SentenceNumbers.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace kit::sentence_numbers {

namespace {

std::mutex signsMutex;

std::shared_ptr<const Signs>& CurrentSigns()
{
    static std::shared_ptr<const Signs> signs = std::make_shared<const Signs>();
    return signs;
}

std::shared_ptr<const Signs> TakeSigns()
{
    const std::lock_guard lock(signsMutex);
    return CurrentSigns();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number written the C way ("-87.5", "1e+12") in the set signs, the
// percent sign after it where it is a percentage.
std::string Written(const std::string& c, bool percent = false)
{
    const std::shared_ptr<const Signs> signs = TakeSigns();
    std::string text;
    for (const char sign : c) {
        if (IsDigit(sign)) {
            text += signs->digits[static_cast<std::size_t>(sign - '0')];
        } else if (sign == '.') {
            text += signs->decimalSign;
        } else if (sign == '-') {
            text += signs->minusSign;
        } else {
            text += sign;
        }
    }
    return text + (percent ? signs->percentSign : std::string()) + signs->afterNumber;
}

// `value` to at most `places` decimals the C way, the trailing zeros left off.
std::string DecimalC(double value, int places)
{
    if (!std::isfinite(value)) {
        return std::to_string(value);
    }
    // Not printf: that writes the process's locale's decimal sign.
    char text[48];
    // Beyond a billion the digits say nothing more: the short form.
    const bool huge = std::fabs(value) >= 1e9;
    const std::to_chars_result written = huge
        ? std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6)
        : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
    std::string c(text, written.ptr);
    if (huge) {
        return c;
    }
    if (c.find('.') != std::string::npos) {
        c.erase(c.find_last_not_of('0') + 1);
        if (c.back() == '.') {
            c.pop_back();
        }
    }
    // A value rounded to zero shows as "0", never "-0".
    return c == "-0" ? "0" : c;
}

} // namespace

void SetSigns(Signs signs)
{
    auto shared = std::make_shared<const Signs>(std::move(signs));
    const std::lock_guard lock(signsMutex);
    CurrentSigns() = std::move(shared);
}

std::string Whole(long long value)
{
    return Written(std::to_string(value));
}

std::string Decimal(double value, int places)
{
    return Written(DecimalC(value, places));
}

std::string Percent(double value, int places)
{
    return Written(DecimalC(value, places), true);
}

std::string Label(const std::string& text)
{
    const std::shared_ptr<const Signs> signs = TakeSigns();
    std::string written;
    bool digits = false;
    for (const char c : text) {
        if (IsDigit(c)) {
            written += signs->digits[static_cast<std::size_t>(c - '0')];
            digits = true;
        } else {
            written += c;
        }
    }
    return digits ? written + signs->afterNumber : written;
}

} // namespace kit::sentence_numbers
