// What the program hears of what MidiOutput has sounded: the GUI tick, tempo,
// click, downbeat and time code reports.

#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiOutput.h>

#include "ClockLink.h"
#include "ControllerNumbers.h"
#include "Diagnostics.h"
#include "MidiOutputThreadState.h"
#include "OutputCommand.h"
#include "OutputReports.h"
#include "PulseReport.h"
#include "PulseScheduler.h"
#include "RealtimePriority.h"
#include "SendItem.h"
#include "SpscRing.h"
#include "StatusNotifier.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace mivo_midi {

using detail::OutputCommand;
using detail::PulseReport;
using detail::SendItem;
using detail::StatusNotifier;
using TimePoint = TimeSource::TimePoint;

static_assert(MidiOutput::kMaxGuiDelay == detail::OutputReports::kMaxGuiDelay);

void MidiOutput::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    reports_->SetTimeCodeCallback(std::move(callback));
}

void MidiOutput::DecreaseGuiDelay()
{
    reports_->DecreaseGuiDelay();
}

void MidiOutput::IncreaseGuiDelay()
{
    reports_->IncreaseGuiDelay();
}

} // namespace mivo_midi
