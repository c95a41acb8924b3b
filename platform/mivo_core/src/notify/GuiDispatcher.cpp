/*
 * Publishes GUI events as GuiMessage values on the bus owned by the global guiDispatcher. Each
 * Send wrapper maps one event to a kind plus an int value and an optional C string. Fields a kind
 * does not use are 0 or nullptr. EventObserver subscribes to the same "gui" topic and turns each
 * message into a client callback.
 */
#include "mivo_core/notify/GuiDispatcher.h"

namespace notify {

// The single dispatcher that senders and observers share.
GuiDispatcher guiDispatcher;

namespace {
// Must match the topic string EventObserver::SetCallbackFunc subscribes to, or no observer
// receives anything.
constexpr char kGuiMessage[] = "gui";
}

void GuiDispatcher::Send(GuiEventKind kind, int value, const char* text)
{
    // The message lives on this stack frame, and text points into the caller's string. Both are
    // valid only until Notify returns.
    GuiMessage message { kind, value, text };
    bus_.Notify(kGuiMessage, &message);
}

void GuiDispatcher::SendPlaybackStarted()
{
    Send(GuiEventKind::PlaybackStarted, 0, nullptr);
}
void GuiDispatcher::SendPlaybackStopped()
{
    Send(GuiEventKind::PlaybackStopped, 0, nullptr);
}
void GuiDispatcher::SendPlaybackPaused()
{
    Send(GuiEventKind::PlaybackPaused, 0, nullptr);
}
void GuiDispatcher::SendPlaybackFading()
{
    Send(GuiEventKind::PlaybackFading, 0, nullptr);
}
void GuiDispatcher::SendStatusFlowControl(const std::string& label, int value)
{
    // The only kind that carries both a text label and a number.
    Send(GuiEventKind::StatusFlowControl, value, label.c_str());
}
void GuiDispatcher::SendKey(const std::string& key)
{
    Send(GuiEventKind::Key, 0, key.c_str());
}
void GuiDispatcher::SendTempo(const std::string& tempo)
{
    Send(GuiEventKind::Tempo, 0, tempo.c_str());
}
void GuiDispatcher::SendMeter(const std::string& meter)
{
    Send(GuiEventKind::Meter, 0, meter.c_str());
}
void GuiDispatcher::SendTransposition(int halfSteps)
{
    Send(GuiEventKind::Transposition, halfSteps, nullptr);
}
void GuiDispatcher::SendTempoScale(const std::string& scale)
{
    Send(GuiEventKind::TempoScale, 0, scale.c_str());
}
void GuiDispatcher::SendBarBeat(const std::string& barBeat)
{
    Send(GuiEventKind::BarBeat, 0, barBeat.c_str());
}
void GuiDispatcher::SendMarker(unsigned int tick)
{
    // Ticks arrive unsigned but travel in the int value field.
    Send(GuiEventKind::Marker, static_cast<int>(tick), nullptr);
}
void GuiDispatcher::SendPageNum(int page)
{
    Send(GuiEventKind::PageNum, page, nullptr);
}
void GuiDispatcher::SendPlayhead(unsigned int tick)
{
    Send(GuiEventKind::Playhead, static_cast<int>(tick), nullptr);
}
void GuiDispatcher::SendSongTitle(const std::string& title)
{
    Send(GuiEventKind::SongTitle, 0, title.c_str());
}
void GuiDispatcher::SendSongLoaded(const std::string& songNumber)
{
    Send(GuiEventKind::SongLoaded, 0, songNumber.c_str());
}
void GuiDispatcher::SendLearnedMIDICommand(int packedCommand)
{
    Send(GuiEventKind::LearnedMIDICommand, packedCommand, nullptr);
}
void GuiDispatcher::SendMIDICommandCanceled(int commandId)
{
    Send(GuiEventKind::MIDICommandCanceled, commandId, nullptr);
}
void GuiDispatcher::SendMidiNotification()
{
    Send(GuiEventKind::MidiNotification, 0, nullptr);
}
void GuiDispatcher::SendVampOn()
{
    Send(GuiEventKind::VampOn, 0, nullptr);
}
void GuiDispatcher::SendVampOff()
{
    Send(GuiEventKind::VampOff, 0, nullptr);
}
void GuiDispatcher::SendStatusVolume(int thousandths)
{
    // The volume travels as an integer count of thousandths.
    Send(GuiEventKind::StatusVolume, thousandths, nullptr);
}
void GuiDispatcher::SendCaesura(unsigned int tick)
{
    Send(GuiEventKind::Caesura, static_cast<int>(tick), nullptr);
}
void GuiDispatcher::SendStatusTargetTempo(int bpm)
{
    Send(GuiEventKind::StatusTargetTempo, bpm, nullptr);
}
void GuiDispatcher::SendStatusActualTempo(int bpm)
{
    Send(GuiEventKind::StatusActualTempo, bpm, nullptr);
}
void GuiDispatcher::SendStatusTempoDifference(int percent)
{
    Send(GuiEventKind::StatusTempoDifference, percent, nullptr);
}
void GuiDispatcher::SendAllTracksMuted(const std::string& songNumber)
{
    Send(GuiEventKind::AllTracksMuted, 0, songNumber.c_str());
}
void GuiDispatcher::SendProgramChange(unsigned short trackId, unsigned char program)
{
    // The track id and program are packed into the single int value by PackProgramChange.
    Send(GuiEventKind::ProgramChange, PackProgramChange(trackId, program), nullptr);
}

} // namespace notify
