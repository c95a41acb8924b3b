#include "WindowNumbers.h"

#include <QLocale>

#include <kit/SentenceNumbers.h>

#include <array>
#include <cmath>
#include <utility>

namespace mivo::qt::window_numbers {

namespace {

QLocale WindowLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// `text` without the marks that set the direction of a run of text.
QString WithoutDirectionMarks(QString text)
{
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}

// A rounded value that is zero shows as "0", never "-0".
double WithoutNegativeZero(double value)
{
    return value == 0.0 ? 0.0 : value;
}

} // namespace

QString Whole(long long value, bool plus)
{
    const QLocale locale = WindowLocale();
    const QString number = WithoutDirectionMarks(locale.toString(value));
    return plus && value >= 0 ? WithoutDirectionMarks(locale.positiveSign()) + number : number;
}

QString Decimal(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double rounded = WithoutNegativeZero(std::round(value * scale) / scale);
    // The shortest text that reads back as the rounded value has no trailing
    // zeros and no more than `places` decimals.
    return WithoutDirectionMarks(WindowLocale().toString(rounded, 'f', QLocale::FloatingPointShortest));
}

QString Fixed(double value, int places)
{
    const double scale = std::pow(10.0, places);
    return WithoutDirectionMarks(
        WindowLocale().toString(WithoutNegativeZero(std::round(value * scale) / scale), 'f', places));
}

QString Percent(double value, int places)
{
    return Decimal(value, places) + WithoutDirectionMarks(WindowLocale().percent());
}

QString FromC(const QString& text)
{
    bool number = false;
    const double value = QLocale::c().toDouble(text, &number);
    if (!number) {
        return text;
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return Fixed(value, point < 0 ? 0 : static_cast<int>(text.size() - point - 1));
}

QString Digits(const QString& text)
{
    const QLocale locale = WindowLocale();
    if (locale.zeroDigit() == QLatin1String("0")) {
        return text;
    }
    // A digit may take two UTF-16 units in some scripts: each is written whole.
    std::array<QString, 10> digits;
    for (int d = 0; d < 10; ++d) {
        digits[static_cast<std::size_t>(d)] = locale.toString(d);
    }
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // Such digits are laid out as numbers of a right-to-left script: two of
    // them with only a blank or a dash between ("Oct 27 2022 06:00") would
    // change places. A left-to-right mark after a number keeps each where it
    // stands; a separator inside a number ("12:3", "3/4", "1.1") needs none.
    const auto joinsDigits = [&](qsizetype at) {
        const QChar c = text.at(at);
        return (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(':')
                   || c == QLatin1Char('/'))
            && at + 1 < text.size() && isDigit(text.at(at + 1));
    };
    QString written;
    written.reserve(text.size() + 4);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (!isDigit(c)) {
            written += c;
            continue;
        }
        written += digits[static_cast<std::size_t>(c.unicode() - '0')];
        const bool numberEnds = at + 1 < text.size() && !isDigit(text.at(at + 1));
        if (numberEnds && !text.at(at + 1).isLetter() && !joinsDigits(at + 1)) {
            written += QChar(0x200E);
        }
    }
    return written;
}

void ShareWithSentences()
{
    kit::sentence_numbers::Signs signs;
    for (int d = 0; d < 10; ++d) {
        signs.digits[static_cast<std::size_t>(d)] = Whole(d).toStdString();
    }
    // Each sign as the window writes it beside the digits it goes with.
    const auto between = [](const QString& text, const QString& before, const QString& after) {
        return text.mid(before.size(), text.size() - before.size() - after.size()).toStdString();
    };
    signs.decimalSign = between(Fixed(0.5, 1), Whole(0), Whole(5));
    signs.minusSign = between(Whole(-1), QString(), Whole(1));
    signs.percentSign = between(Percent(0, 0), Whole(0), QString());
    // As Digits: a number of a right-to-left script keeps its place with a
    // left-to-right mark after it.
    if (WindowLocale().zeroDigit() != QLatin1String("0")) {
        signs.afterNumber = QString(QChar(0x200E)).toStdString();
    }
    kit::sentence_numbers::SetSigns(std::move(signs));
}

} // namespace mivo::qt::window_numbers
