#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <string>

namespace cmn {
class MivoEvent;
}

// One row of the event list, carried by signals to the timeline, which finds the
// items of a chosen row by it.
struct EventInfoItem {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint8_t code = 0;
    QString text;
    bool isPaired = false;

    friend bool operator==(const EventInfoItem&, const EventInfoItem&) = default;
};

Q_DECLARE_METATYPE(EventInfoItem)

// The row of an event: its ticks, kind and the short value text of its kind.
EventInfoItem MakeEventInfoItem(const cmn::MivoEvent& event);

// The short form of an OSC cue's message for the list ("▶ door" for
// "/mivo/sfx/door/play").
QString OscMessageShortText(const std::string& message);
