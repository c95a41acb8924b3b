#include "EventTexts.h"

#include "WindowNumbers.h"

#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/codes/MivoEventCodes.h>

namespace mivo::qt::event_texts {

namespace {

// The report is a file: it writes its numbers the C way. The list writes them
// as the rest of the window does.
QString CountText(std::uint8_t code, int count, bool report)
{
    if (report) {
        return code == codes::Vamp ? (count == 0 ? QStringLiteral("\u221E") : QString::number(count))
                                   : QString::number(count) + QLatin1Char('x');
    }
    return count != 0 ? window_numbers::Whole(count) + QLatin1Char('x') : QStringLiteral("\u221E");
}

QString TransposeText(int halfSteps, bool report)
{
    if (report) {
        return halfSteps >= 0 ? QLatin1Char('+') + QString::number(halfSteps) : QString::number(halfSteps);
    }
    return window_numbers::Whole(halfSteps, true);
}

// The list shows the percentage as the tempo tool takes it, to the hundredth
// without trailing zeros ("87,5%" in German).
QString TempoScaleText(double factor, bool report)
{
    const float percent = static_cast<float>(factor) * 100.0f;
    if (report) {
        return QString::number(percent, 'g', 6) + QLatin1Char('%');
    }
    return window_numbers::Percent(static_cast<double>(percent), 2);
}

QString CaesuraText(int target, bool report)
{
    switch (target) {
    case 0:
        return {};
    case 1:
        return report ? QStringLiteral("B|W only") : QStringLiteral("B|W Only");
    case 2:
        return report ? QStringLiteral("C|V only") : QStringLiteral("C|V Only");
    default:
        return report ? QString::number(target) : QString();
    }
}

} // namespace

QString KindName(std::uint8_t code, Place place)
{
    const bool report = place == Place::Report;
    if (report && code == codes::TempoScale) {
        return QStringLiteral("Scale Tempo");
    }
    if (report && code == codes::Osc) {
        return QStringLiteral("Osc");
    }
    const auto found = codes::editNameByMivoEventCode.find(code);
    if (found == codes::editNameByMivoEventCode.end()) {
        return report ? QStringLiteral("Other") : QString();
    }
    // A fermata is what users know as a skip.
    return found->second == "Fermata" ? QStringLiteral("Skip") : QString::fromStdString(found->second);
}

QString ValueText(const cmn::MivoEvent& event, Place place)
{
    const bool report = place == Place::Report;
    switch (event.code()) {
    case codes::Vamp:
    case codes::Repeat:
        return CountText(event.code(), event.int_value(), report);
    case codes::Transpose:
        return TransposeText(event.int_value(), report);
    case codes::TempoScale:
        return TempoScaleText(event.float_value(), report);
    case codes::Caesura:
        return CaesuraText(event.VersionTarget(), report);
    default:
        return {};
    }
}

} // namespace mivo::qt::event_texts
