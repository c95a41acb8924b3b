#pragma once

#include <QString>

#include <cstdint>

namespace cmn {
class MivoEvent;
}

namespace mivo::qt::event_texts {

// Where an event is shown: a row of the event list, or a row of the PDF report
// of the edits. The two agree but where each place has its own way (below).
enum class Place { EventList, Report };

// The name of the event's kind: the changelog's name, a fermata being a skip.
// The report says "Scale Tempo" and "Osc", and "Other" for a code that is no
// kind (the list says nothing then).
QString KindName(std::uint8_t code, Place place);

// The value of a vamp, repeat, transposition, tempo scale or caesura; empty for
// the other kinds, whose values each place writes itself. Where the places
// differ: the report writes a vamp's count without "x" and a repeat's "0x"
// (the list: "∞"), a tempo scale to six digits (the list: to the hundredth), a
// caesura's product in lower case ("B|W only") and an unknown target as its
// number (the list: nothing). The report, a file, writes numbers the C way; the
// list writes them in the desktop's language, as the whole window does.
QString ValueText(const cmn::MivoEvent& event, Place place);

} // namespace mivo::qt::event_texts
