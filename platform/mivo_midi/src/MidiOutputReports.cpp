// What the program hears of what MidiOutput has sounded, set up here and told
// by OutputReports.

#include <mivo_midi/MidiOutput.h>

#include "OutputReports.h"

namespace mivo_midi {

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
