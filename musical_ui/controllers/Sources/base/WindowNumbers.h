#pragma once

#include <QString>

// Numbers as the window writes them: in the desktop's language (the default
// QLocale), with its digits, decimal sign, signs and percent sign and without
// group separators (bar 1200 is no "1,200"). Every number the window shows
// goes through here or through NumberText.js in QML, so one digit system shows
// throughout, the one the number fields take. Files, OSC and logs write
// numbers the C way and do not come here.
//
// The window reads left to right, also under a right-to-left language: the
// signs come without the marks such a language writes around them (Egyptian
// Arabic's minus is a right-to-left mark and "-"), which would turn a label
// that starts with a number right to left and put its minus sign last.
namespace mivo::qt::window_numbers {

// A whole number ("12", "-3"); with `plus`, one not below zero carries the
// plus sign ("+2", "+0").
QString Whole(long long value, bool plus = false);

// `value` to at most `places` decimals, the trailing zeros left off ("87,5"
// and "50" in German, "٨٧٫٥" in Egyptian Arabic).
QString Decimal(double value, int places);

// `value` with exactly `places` decimals ("1,00").
QString Fixed(double value, int places);

// A number written the C way ("0.77"), with as many decimals as it has; other
// text as it is.
QString FromC(const QString& text);

// `value` to at most `places` decimals with the desktop's percent sign after
// it ("87,5%" in German, "٨٧٫٥٪" in Egyptian Arabic).
QString Percent(double value, int places);

// `text` with its Latin digits written as the desktop writes digits: labels
// that hold a number among other signs (bar "12a", meter "3/4", "12:3", a
// date). Where those digits are of a right-to-left script, a number followed
// by a blank or another sign carries a left-to-right mark, so that the numbers
// keep their order ("Oct ٢٧ ٢٠٢٢", not "Oct ٢٠٢٢ ٢٧").
QString Digits(const QString& text);

// Gives the sentences made below the window (the notices of a show's load,
// the reasons a file was not read) the window's digits, decimal sign, minus
// sign and percent sign, as the desktop's language is now.
void ShareWithSentences();

} // namespace mivo::qt::window_numbers
