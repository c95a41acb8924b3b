/*
 * Forwards a sink's error text to its stored error report.
 */
#include <mivo_midi/MidiSink.h>

#include "Diagnostics.h"

namespace mivo_midi {

void MidiSink::ReportError(const char* what, const char* detail) const
{
    detail::Report(errorReport_, what, detail);
}

} // namespace mivo_midi
