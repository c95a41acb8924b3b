#pragma once

#include <array>
#include <string>

// Numbers as the sentences a person reads write them (notices, reasons a file
// could not be read): in the signs the program's window sets once at its
// start, the desktop's, so that a notice reads in the window's digits. Until
// then, and in programs without a window, in Latin digits. Only numbers the
// program writes come here: ids, file names and text read from elsewhere keep
// their own characters; files, OSC and logs write numbers the C way.
namespace kit::sentence_numbers {

struct Signs {
    std::array<std::string, 10> digits { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    std::string decimalSign = ".";
    std::string minusSign = "-";
    std::string percentSign = "%";
    // Written after every number: digits of a right-to-left script need a
    // left-to-right mark there, or two numbers with only signs between them
    // ("4 + 1440") change places in a sentence that reads left to right.
    std::string afterNumber;
};

// Once at the start, before the sentences are made.
void SetSigns(Signs signs);

// A whole number ("12", "-3").
std::string Whole(long long value);

// `value` to at most `places` decimals, the trailing zeros left off ("87.5").
std::string Decimal(double value, int places);

// As Decimal, with the percent sign after it ("87.5%").
std::string Percent(double value, int places);

// A label that may hold digits among other signs, as read from a show (bar
// "12a", song "2A"): its Latin digits in the set digits.
std::string Label(const std::string& text);

} // namespace kit::sentence_numbers
