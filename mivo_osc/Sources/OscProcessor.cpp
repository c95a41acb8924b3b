/*
 * Turns parsed messages into handler calls. Process tells the handler about the message, parses
 * its address and sends it to one of three branches: sound effects, events, or the show commands
 * in ProcessCommand. Each branch clamps its optional arguments through OscLimits and falls back to
 * the defaults below when they are missing or of the wrong kind. Every exception ends in the
 * handler's OnError or, failing that, the standard error log.
 */
#include "OscProcessor.h"

#include "OscErrorLog.h"
#include "OscLimits.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string_view>

namespace mivo::osc {

namespace {

// Defaults for commands without usable arguments; the fade gain is already linear, not in
// decibels.
constexpr float kDefaultFadeSeconds = 0.25F;
constexpr float kDefaultFadeGain = 0.5F;
constexpr std::int32_t kDefaultJumpTicks = 1920;
constexpr float kDefaultVolumeStep = 1.0F;

bool IsNumeric(const OscParam& param)
{
    switch (param.GetType()) {
    case OscParamType::Int32:
    case OscParamType::Float32:
    case OscParamType::Int64:
    case OscParamType::Float64:
        return true;
    default:
        return false;
    }
}

// Playhead jumps take only integer arguments; a float argument falls back to the default jump.
bool IsInteger(const OscParam& param)
{
    return param.GetType() == OscParamType::Int32 || param.GetType() == OscParamType::Int64;
}

// Every address of ours that names no command we know is reported the same way.
[[noreturn]] void ThrowUnknownCommand(const std::string& command)
{
    throw std::runtime_error("Unknown OSC command part: " + command);
}

// A level argument in decibels, clamped and truncated toward zero, as a gain.
double GainOfDecibelParam(const OscParam& param)
{
    // The cast truncates toward zero: -6.5 dB becomes -6, giving about 0.501.
    return DbToGain(static_cast<int>(ClampOscDecibels(param.ToFloat32())));
}

} // namespace

OscProcessor::OscProcessor(std::unique_ptr<OscProcInterface> handler)
    : handler_(std::move(handler))
{
}

OscProcessor::~OscProcessor() = default;

void OscProcessor::Process(const OscMessage& message) noexcept
{
    if (!handler_) {
        return;
    }
    try {
        handler_->OnMessage(message);
        const OscAddress address(message.GetAddress());
        if (address.isSfx) {
            if (message.GetParamCount() == 0) {
                ProcessSfx(address);
            } else {
                ProcessSfxWithParams(address, message.GetParams());
            }
        } else if (address.isEvent) {
            ProcessEvent(address);
        } else {
            ProcessCommand(address, message.GetParams());
        }
    } catch (const std::exception& e) {
        try {
            // OnError itself may throw; the nested handlers keep every exception inside this
            // noexcept function, where one escaping would end the program.
            handler_->OnError(e.what(), kErrorContext);
        } catch (const std::exception& nested) {
            // The handler's own report failed: the console is all that is left.
            OscErrorLog::Standard().Report(kErrorContext, std::string(e.what()) + " (" + nested.what() + ")");
        } catch (...) {
            OscErrorLog::Standard().Report(kErrorContext, e.what());
        }
    } catch (...) {
        // Process is called from a Qt slot: nothing may escape it.
        try {
            handler_->OnError("Unknown exception.", kErrorContext);
        } catch (...) {
            OscErrorLog::Standard().Report(kErrorContext, "Unknown exception.");
        }
    }
}

void OscProcessor::ProcessEvent(const OscAddress& address)
{
    if (address.command == "advance" || address.command == "go") {
        handler_->OnEventGo(address.show, address.song, address.id);
        return;
    }
    throw std::runtime_error("Unknown command for OSC event command.");
}

void OscProcessor::ProcessSfx(const OscAddress& address)
{
    if (address.command == "play") {
        handler_->OnSfxPlay(address.show, address.id);
    } else if (address.command == "stop") {
        // "*" as the id stops every sound effect of the show instead of one named effect.
        if (address.id == "*") {
            handler_->OnSfxStopAll(address.show);
        } else {
            handler_->OnSfxStop(address.show, address.id);
        }
    } else if (address.command != "fadeto") { // fadeto needs its arguments
        ThrowUnknownCommand(address.command);
    }
}

void OscProcessor::ProcessSfxWithParams(const OscAddress& address, const OscMessage::Params& params)
{
    if (address.command == "play" || address.command == "stop") {
        return; // these take no arguments
    }
    if (address.command != "fadeto") {
        ThrowUnknownCommand(address.command);
    }
    if (params.empty()) {
        return;
    }
    double gain = kDefaultFadeGain;
    float milliseconds = kDefaultFadeSeconds * 1000.0F;
    // A single argument cannot give both a level and a time, so both stay at their defaults; -12
    // dB and 2 s give about 0.251 and 2000 ms.
    if (params.size() >= 2) {
        gain = GainOfDecibelParam(*params[0]);
        milliseconds = ClampOscSeconds(params[1]->ToFloat32()) * 1000.0F;
    }
    handler_->OnSfxFadeTo(address.show, address.id, gain, milliseconds);
}

void OscProcessor::ProcessCommand(const OscAddress& address, const OscMessage::Params& params)
{
    const std::string& command = address.command;
    const std::string& show = address.show;
    const std::string& song = address.song;
    // Null when there are no arguments; every use below checks it or the list size first.
    const OscParam* first = params.empty() ? nullptr : params.front().get();

    if (command == "advance" || command == "go") {
        handler_->OnAdvance(show, song);
    } else if (command == "fadeout") {
        const float seconds = first != nullptr && IsNumeric(*first) ? ClampOscSeconds(first->ToFloat32())
                                                                    : kDefaultFadeSeconds;
        handler_->OnFadeOut(show, song, seconds);
    } else if (command == "fadeto") {
        float gain = kDefaultFadeGain;
        float seconds = kDefaultFadeSeconds;
        // Only exactly two arguments are used; one or three leave both values at their defaults.
        if (params.size() == 2) {
            gain = static_cast<float>(GainOfDecibelParam(*params[0]));
            seconds = ClampOscSeconds(params[1]->ToFloat32());
        }
        handler_->OnFadeTo(show, song, seconds, gain, false);
    } else if (command == "stop") {
        handler_->OnStop(show, song);
        // Stopping the show silences its sound effects too.
        ProcessSfx(OscAddress("/mivo/sfx/*/stop"));
    } else if (command == "play") {
        handler_->OnPlay(show, song);
    } else if (command == "pause") {
        handler_->OnPause(show, song);
    } else if (command == "nextsong") {
        handler_->OnNextSong(show, song);
    } else if (command == "prevsong") {
        handler_->OnPrevSong(show, song);
    } else if (command == "nextmarker") {
        handler_->OnNextMarker(show, song);
    } else if (command == "prevmarker") {
        handler_->OnPrevMarker(show, song);
    } else if (command == "prevbar") {
        handler_->OnPrevBar(show, song);
    } else if (command == "nextbar") {
        handler_->OnNextBar(show, song);
    } else if (command == "playheadfwd" || command == "playheadback") {
        const std::int32_t ticks
            = first != nullptr && IsInteger(*first) ? ClampOscJumpTicks(first->ToInt32()) : kDefaultJumpTicks;
        if (command == "playheadfwd") {
            handler_->OnPlayheadForward(show, song, ticks);
        } else {
            handler_->OnPlayheadBack(show, song, ticks);
        }
    } else if (command == "volume") {
        float gain = 1.0F;
        if (first != nullptr && IsNumeric(*first)) {
            // Unlike fadeto, the decibels are not truncated: -6 dB gives about 0.501, -6.5 about
            // 0.473 and the 24 dB top about 15.85.
            gain = static_cast<float>(std::pow(10.0, ClampOscDecibels(first->ToFloat32()) / 20.0));
        }
        // The gain is computed before this check, so a NaN argument is reported even for a show
        // and song the handler does not take.
        if (handler_->Addresses(show, song)) {
            if (first != nullptr && first->GetType() == OscParamType::String) {
                // Set as without an argument, as it always was; but a peer that
                // meant a level ("-6") should learn that it was not taken.
                handler_->OnError(kVolumeStringMessage, kVolumeContext);
            }
            handler_->OnSetVolume(gain);
        }
    } else if (command == "volumeup" || command == "volumedown") {
        float step = kDefaultVolumeStep;
        // Only exactly one numeric argument sets the step, and the sign is applied after clamping:
        // volumedown with 3 gives -3, and with -3 gives +3.
        if (params.size() == 1 && IsNumeric(*first)) {
            step = ClampOscDecibelStep(first->ToFloat32());
        }
        handler_->OnAdjustVolume(show, song, command == "volumeup" ? step : -step);
    } else {
        ThrowUnknownCommand(command);
    }
}

double DbToGain(int decibels)
{
    // The division by 20.0 is done in floating point: -20 gives 0.1, 0 gives 1.0 and 6 about
    // 1.995.
    return std::pow(10.0, decibels / 20.0);
}

std::string MakeOscSafeName(const std::string& name)
{
    static constexpr std::string_view kReserved = "#,* /?[]{}";
    std::string safe = name;
    for (char& c : safe) {
        // The cast makes the 0x80 test work where char is signed; a two-byte UTF-8 letter becomes
        // "__", which keeps the length unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || kReserved.find(c) != std::string_view::npos) {
            c = '_';
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // For example, "My Show #1" becomes "my_show__1".
    return safe;
}

} // namespace mivo::osc
