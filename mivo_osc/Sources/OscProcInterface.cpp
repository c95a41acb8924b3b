/*
 * Gives every handler operation a default body, so a handler derives from this class and overrides
 * only the commands it acts on; the rest are silently ignored. The two defaults with effects are
 * OnError, which passes its report to the standard error log, and Addresses, which accepts every
 * show and song.
 */
#include "OscProcInterface.h"

#include "OscErrorLog.h"

namespace mivo::osc {

void OscProcInterface::OnStop(const std::string&, const std::string&) { }
void OscProcInterface::OnPlay(const std::string&, const std::string&) { }
void OscProcInterface::OnFadeOut(const std::string&, const std::string&, float) { }
void OscProcInterface::OnFadeTo(const std::string&, const std::string&, float, float, bool) { }
void OscProcInterface::OnNextSong(const std::string&, const std::string&) { }
void OscProcInterface::OnPrevSong(const std::string&, const std::string&) { }
void OscProcInterface::OnPrevMarker(const std::string&, const std::string&) { }
void OscProcInterface::OnNextMarker(const std::string&, const std::string&) { }
void OscProcInterface::OnPrevBar(const std::string&, const std::string&) { }
void OscProcInterface::OnNextBar(const std::string&, const std::string&) { }
void OscProcInterface::OnPlayheadForward(const std::string&, const std::string&, int) { }
void OscProcInterface::OnPlayheadBack(const std::string&, const std::string&, int) { }
void OscProcInterface::OnSetVolume(float) { }
void OscProcInterface::OnAdjustVolume(const std::string&, const std::string&, float) { }
void OscProcInterface::OnAdvance(const std::string&, const std::string&) { }
void OscProcInterface::OnPause(const std::string&, const std::string&) { }
void OscProcInterface::OnEventGo(const std::string&, const std::string&, const std::string&) { }

void OscProcInterface::OnError(const std::string& message, const std::string& context)
{
    // The log takes the context first, so the two arguments are swapped relative to OnError's own
    // order.
    OscErrorLog::Standard().Report(context, message);
}

void OscProcInterface::OnSfxPlay(const std::string&, const std::string&) { }
void OscProcInterface::OnSfxStop(const std::string&, const std::string&) { }
void OscProcInterface::OnSfxStopAll(const std::string&) { }
void OscProcInterface::OnMessage(const OscMessage&) { }
void OscProcInterface::OnSfxFadeTo(const std::string&, const std::string&, double, float) { }

bool OscProcInterface::Addresses(const std::string&, const std::string&) const
{
    // Returning true lets OscProcessor call OnSetVolume for every volume command; an override
    // returning false for a show and song makes it skip the command for them.
    return true;
}

OscProcInterface::~OscProcInterface() = default;

} // namespace mivo::osc
