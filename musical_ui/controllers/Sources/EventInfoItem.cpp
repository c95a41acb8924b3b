/*
 * Turns an event into the summary the event views show. MakeEventInfoItem copies the start, end,
 * code and pairing, then picks a short text by the event's code. OscMessageShortText condenses an
 * OSC address into a command and an id. Codes with no case of their own keep an empty text.
 */
#include "EventInfoItem.h"

#include <CL/OscProperties.h>
#include <CL/SfxProperties.h>
#include <cmn/MivoEvent.h>
#include <codes/MivoEventCodes.h>

#include <cmath>
#include <iostream>

namespace {

QString CountText(int count)
{
    // Count 0 shows a sign in place of a number; 3 gives "3x".
    return count != 0 ? QString::number(count) + QLatin1Char('x') : QStringLiteral("\u221E");
}

QString TransposeText(int halfSteps)
{
    // Zero and positive steps get an explicit plus: 2 gives "+2", 0 gives "+0", and -3 gives "-3".
    return halfSteps >= 0 ? QLatin1Char('+') + QString::number(halfSteps) : QString::number(halfSteps);
}

QString TempoScaleText(double factor)
{
    // The factor is converted to float before rounding. For example, 1.25 gives 125, shown as
    // "125%", and 0.987 gives 98.7, shown as "99%".
    const float percent = static_cast<float>(factor) * 100.0f;
    return QString::number(static_cast<long long>(std::round(percent))) + QLatin1Char('%');
}

QString CaesuraText(int target)
{
    switch (target) {
    case 1:
        return QStringLiteral("B|W Only");
    case 2:
        return QStringLiteral("C|V Only");
    default:
        // Any other target, 0 included, shows no text.
        return {};
    }
}

} // namespace

EventInfoItem MakeEventInfoItem(const cmn::MivoEvent& event)
{
    EventInfoItem item;
    item.start = event.start();
    item.end = event.end();
    item.code = event.code();
    item.isPaired = event.IsPairedEvent();
    switch (event.code()) {
    case codes::Vamp:
    case codes::Repeat:
        item.text = CountText(event.int_value());
        break;
    case codes::Transpose:
        item.text = TransposeText(event.int_value());
        break;
    case codes::TempoScale:
        item.text = TempoScaleText(event.float_value());
        break;
    case codes::Osc:
        item.text = OscMessageShortText(event.osc_properties().Message);
        break;
    case codes::Sfx:
    case codes::AmbientSfx:
        item.text = QString::fromStdString(event.sfx_properties().name);
        break;
    case codes::Caesura:
        item.text = CaesuraText(event.VersionTarget());
        break;
    default:
        break;
    }
    return item;
}

QString OscMessageShortText(const std::string& message)
{
    const QString trimmed = QString::fromStdString(message).trimmed();
    const QString sfxPrefix = QStringLiteral("/mivo/sfx/");
    if (trimmed.startsWith(sfxPrefix)) {
        // The id ends at the next slash after the prefix. Without one, the trimmed message is
        // returned whole after a note on standard error.
        const qsizetype slash = trimmed.indexOf(QLatin1Char('/'), sfxPrefix.size());
        if (slash < 0) {
            std::cerr << "Invalid format: Unable to find the ending '/'" << std::endl;
            return trimmed;
        }
        // Example: for "/mivo/sfx/door/play 0.5" the prefix has 10 characters and the slash is at
        // 14, so the id is "door". The blank is at 19, so the command is the 4 characters "play",
        // which becomes the play symbol followed by " door".
        const QString id = trimmed.mid(sfxPrefix.size(), slash - sfxPrefix.size());
        const qsizetype blank = trimmed.indexOf(QLatin1Char(' '), slash + 1);
        // Without a blank, the command runs to the end of the message. Anything after the blank is
        // dropped.
        QString command = trimmed.mid(slash + 1, blank < 0 ? -1 : blank - slash - 1);
        // An empty command ("/mivo/sfx/door/") has no first character to raise.
        if (!command.isEmpty()) {
            command[0] = command[0].toUpper();
        }
        // Compared in lower case, so "PLAY", "Play" and "play" all map alike. Other commands keep
        // the raised first letter, so "loop" shows as "Loop door".
        const QString lower = command.toLower();
        if (lower == QStringLiteral("play")) {
            command = QStringLiteral("\u25B6");
        } else if (lower == QStringLiteral("stop")) {
            command = QStringLiteral("\u23F9");
        } else if (lower == QStringLiteral("fadeto")) {
            command = QStringLiteral("Fade");
        }
        return command + QLatin1Char(' ') + id;
    }
    // Checked only after the sfx prefix, and by prefix alone, so "/mivo/volume/2" also reads
    // "Volume Change".
    if (trimmed.startsWith(QStringLiteral("/mivo/volume"))) {
        return QStringLiteral("Volume Change");
    }
    if (trimmed.startsWith(QStringLiteral("/mivo/fadeto"))) {
        return QStringLiteral("Fade To...");
    }
    // Any other message is shown trimmed but otherwise unchanged.
    return trimmed;
}
