/*
 * Builds the event list's row for a changelog event and shortens OSC cue messages for display.
 * MakeEventInfoItem copies the event's ticks, code and pairing, then picks the row's text by kind.
 * OSC cues go through OscMessageShortText, which recognises sound-effect commands and two fixed
 * message prefixes and otherwise returns the message trimmed.
 */
#include "EventInfoItem.h"

#include "EventTexts.h"

#include <mivo_core/CL/OscProperties.h>
#include <mivo_core/CL/SfxProperties.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/codes/MivoEventCodes.h>

#include <iostream>

EventInfoItem MakeEventInfoItem(const cmn::MivoEvent& event)
{
    EventInfoItem item;
    item.start = event.start();
    item.end = event.end();
    item.code = event.code();
    item.isPaired = event.IsPairedEvent();
    // The text depends on the kind: an SFX or ambient SFX shows its sound's name, an OSC cue its
    // short message, and any other kind the list's value text, which is empty for kinds without
    // one.
    switch (event.code()) {
    case codes::Osc:
        item.text = OscMessageShortText(event.osc_properties().Message);
        break;
    case codes::Sfx:
    case codes::AmbientSfx:
        item.text = QString::fromStdString(event.sfx_properties().name);
        break;
    default:
        item.text = mivo::qt::event_texts::ValueText(event, mivo::qt::event_texts::Place::EventList);
        break;
    }
    return item;
}

QString OscMessageShortText(const std::string& message)
{
    const QString trimmed = QString::fromStdString(message).trimmed();
    const QString sfxPrefix = QStringLiteral("/mivo/sfx/");
    if (trimmed.startsWith(sfxPrefix)) {
        // The search starts after the prefix, so the prefix's own closing slash is skipped, and
        // the first slash after the id ends it.
        const qsizetype slash = trimmed.indexOf(QLatin1Char('/'), sfxPrefix.size());
        if (slash < 0) {
            std::cerr << "Invalid format: Unable to find the ending '/'" << std::endl;
            return trimmed;
        }
        const QString id = trimmed.mid(sfxPrefix.size(), slash - sfxPrefix.size());
        const qsizetype blank = trimmed.indexOf(QLatin1Char(' '), slash + 1);
        // The command runs to the first blank, or to the end (mid with -1) when there is none:
        // "/mivo/sfx/rain/fadeTo 0.5 2" gives id "rain" and command "fadeTo", shown as "Fade
        // rain".
        QString command = trimmed.mid(slash + 1, blank < 0 ? -1 : blank - slash - 1);
        // An empty command ("/mivo/sfx/door/") has no first character to raise.
        if (!command.isEmpty()) {
            command[0] = command[0].toUpper();
        }
        // Matching ignores case; any other command keeps its raised first letter, so
        // "/mivo/sfx/door/pause" shows as "Pause door".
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
    if (trimmed.startsWith(QStringLiteral("/mivo/volume"))) {
        return QStringLiteral("Volume Change");
    }
    if (trimmed.startsWith(QStringLiteral("/mivo/fadeto"))) {
        return QStringLiteral("Fade To...");
    }
    return trimmed;
}
