#include "WindowNumbers.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace mivo::qt::window_numbers {

namespace {

QLocale WindowLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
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
    const QString number = locale.toString(value);
    return plus && value >= 0 ? locale.positiveSign() + number : number;
}

QString Decimal(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double rounded = WithoutNegativeZero(std::round(value * scale) / scale);
    // The shortest text that reads back as the rounded value has no trailing
    // zeros and no more than `places` decimals.
    return WindowLocale().toString(rounded, 'f', QLocale::FloatingPointShortest);
}

QString Fixed(double value, int places)
{
    const double scale = std::pow(10.0, places);
    return WindowLocale().toString(WithoutNegativeZero(std::round(value * scale) / scale), 'f', places);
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
    QString written;
    written.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            written += digits[static_cast<std::size_t>(c.unicode() - '0')];
        } else {
            written += c;
        }
    }
    return written;
}

} // namespace mivo::qt::window_numbers
