/*
 * Builds the Windows MIDI output by installing one of three sinks (a synthesizer, a WAV render or
 * a MIDI port) and leaves transport, delay, track and reverb handling to the shared MidiOutput
 * base. Each Create method asks its sink type for an instance made from the current options. On
 * failure it keeps the sink's reason through SetFailureReason and returns false. On success it
 * installs the sink with its matching output kind.
 */
#include <mivo_midi/MidiOutputWin32.h>

#include <mivo_midi/OutputKind.h>

#include "PortSink.h"
#include "SynthSink.h"
#include "WavRenderSink.h"

namespace mivo_midi {

MidiOutputWin32::MidiOutputWin32(unsigned char outputKind, FillBufferCallback fillBuffer,
    GuiTickCallback guiTick, OutputStoppedCallback outputStopped, ConductorIdleOffCallback conductorIdleOff,
    CheckCaesuraCallback checkCaesura, MidiClock& clock, std::recursive_mutex* playerLock)
    : MidiOutput(outputKind, std::move(fillBuffer), std::move(guiTick), std::move(outputStopped),
        std::move(conductorIdleOff), std::move(checkCaesura), clock, playerLock)
{
}

MidiOutputWin32::~MidiOutputWin32() = default;

bool MidiOutputWin32::CreateSynthOutput()
{
    std::string why;
    auto sink = detail::SynthSink::Create(GetOptions(), why, SinkErrorReport());
    if (!sink) {
        SetFailureReason(why);
        return false;
    }
    SetSink(std::move(sink), output_kind::Synthesizer);
    return true;
}

// Despite the method's name, this installs the WAV render sink, tagged output_kind::WavRender.
bool MidiOutputWin32::CreateAudioUnitOutput()
{
    std::string why;
    auto sink = detail::WavRenderSink::Create(GetOptions(), why, SinkErrorReport());
    if (!sink) {
        SetFailureReason(why);
        return false;
    }
    SetSink(std::move(sink), output_kind::WavRender);
    return true;
}

bool MidiOutputWin32::CreateKeysOutput()
{
    std::string why;
    auto sink = detail::PortSink::Create(GetOptions(), why, SinkErrorReport());
    if (!sink) {
        SetFailureReason(why);
        return false;
    }
    SetSink(std::move(sink), output_kind::MidiPort);
    return true;
}

void MidiOutputWin32::DisarmPlayback()
{
    MidiOutput::DisarmPlayback();
}

void MidiOutputWin32::ResetMidiOutput()
{
    MidiOutput::ResetMidiOutput();
}

void MidiOutputWin32::DecreaseGuiDelay()
{
    MidiOutput::DecreaseGuiDelay();
}

void MidiOutputWin32::IncreaseGuiDelay()
{
    MidiOutput::IncreaseGuiDelay();
}

std::vector<std::string> MidiOutputWin32::GetTrackManuAndSubType(unsigned short trackId)
{
    return MidiOutput::GetTrackManuAndSubType(trackId);
}

void MidiOutputWin32::SetGlobalReverb(bool on)
{
    MidiOutput::SetGlobalReverb(on);
}

std::vector<std::string> MidiOutputWin32::GetPorts()
{
    // Asks the port sink type for its port list without going through any installed sink, so ports
    // can be listed before an output exists; errors go to the same report the sinks use.
    return detail::PortSink::ListPorts(SinkErrorReport());
}

} // namespace mivo_midi
