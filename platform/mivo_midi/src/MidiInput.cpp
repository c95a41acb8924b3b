#include <mivo_midi/MidiInput.h>

#include "Diagnostics.h"
#include "JackMidiSource.h"
#include "JackServer.h"
#include "RtMidiApis.h"

#include <rtmidi/RtMidi.h>

#include <functional>
#include <utility>

namespace mivo_midi {

namespace {

// The JACK server the machine's MIDI input listens on; null without JACK
// (RtMidi's JACK input then stands in).
detail::JackServer* MachineJack()
{
    return detail::JackServer::System();
}

using JackAttempt = std::function<bool(detail::JackServer& jack, std::string& whyNot)>;

// The MIDI systems an input listens on, tried in turn as TryEachMidiApi tries
// them: the JACK server it was given alone, or the machine's, JACK through
// `onJack` and the others through RtMidi.
void TryEachSystem(detail::JackServer* jackOnly, const JackAttempt& onJack,
    const detail::MidiApiAttempt& onRtMidi, std::string& whyNot)
{
    if (jackOnly) {
        std::string reason;
        onJack(*jackOnly, reason);
        whyNot = "JACK: " + reason;
        return;
    }
    detail::TryEachCompiledMidiApi(
        [&](RtMidi::Api api, std::string& reason) {
            if (api == RtMidi::UNIX_JACK && MachineJack()) {
                return onJack(*MachineJack(), reason);
            }
            return onRtMidi(api, reason);
        },
        whyNot);
}

} // namespace

MidiInput::MidiInput() = default;

MidiInput::MidiInput(detail::JackServer& jack)
    : jackOnly_(&jack)
{
}

MidiInput::~MidiInput()
{
    Close();
}

std::vector<MidiEndPoint> MidiInput::GetSources(const ErrorCallback& onError)
{
    return MidiInput().Sources(onError);
}

std::vector<MidiEndPoint> MidiInput::Sources(const ErrorCallback& onError) const
{
    // The ports of the first MIDI system that runs, as Open counts them.
    std::vector<MidiEndPoint> sources;
    bool anySystem = false;
    detail::JackServer* silentJack = nullptr;
    std::string whyNot;
    const auto listOnJack = [&](detail::JackServer& jack, std::string& reason) {
        auto names = detail::JackMidiSource::List(jack, reason);
        if (!names) {
            silentJack = detail::JackServer::IsNoAnswer(reason) ? &jack : nullptr;
            return false;
        }
        anySystem = true;
        for (const std::string& name : *names) {
            sources.emplace_back(static_cast<int>(sources.size()), name);
        }
        return true;
    };
    TryEachSystem(
        jackOnly_, listOnJack,
        [&](RtMidi::Api api, std::string& reason) {
            RtMidiIn in(api, "Bellwyn2");
            detail::RtMidiReports reports;
            in.setErrorCallback(&detail::RtMidiReports::Collect, &reports);
            const unsigned int count = in.getPortCount();
            std::vector<std::string> names;
            for (unsigned int i = 0; i < count && !reports.Any(); ++i) {
                names.push_back(in.getPortName(i));
            }
            if (reports.Any()) {
                reason = reports.first;
                return false;
            }
            anySystem = true;
            for (const std::string& name : names) {
                sources.emplace_back(static_cast<int>(sources.size()), name);
            }
            return true;
        },
        whyNot);
    if (!anySystem && silentJack) {
        // Said as it is, once while the server is silent, and not as a machine without MIDI.
        if (silentJack->FirstToMeetSilence()) {
            detail::Report(onError, detail::JackServer::kNoAnswer);
        }
    } else if (!anySystem && detail::FirstTime("no-midi-in")) {
        detail::Report(onError, "MIDI input is not available (" + whyNot + "); no sources are listed");
    }
    return sources;
}

bool MidiInput::OpenOnJack(
    detail::JackServer& jack, int sourceIndex, std::string& reason, std::string& openFailure)
{
    detail::JackMidiSource::Failure failure;
    std::string name;
    auto source = detail::JackMidiSource::Open(
        jack, sourceIndex, [this](const std::vector<unsigned char>& message) { Deliver(message); },
        [this] { OnJackSourceGone(); }, name, failure);
    if (!source) {
        if (failure.noServer || detail::JackServer::IsNoAnswer(failure.whyNot)) {
            reason = failure.whyNot;
            return false;
        }
        openFailure = failure.whyNot; // empty when there is no such source
        return true;
    }
    std::shared_ptr<detail::JackMidiSource> opened(std::move(source));
    std::shared_ptr<detail::JackMidiSource> before; // one opened meanwhile: closed outside the lock
    {
        std::lock_guard lock(mutex_);
        before = std::exchange(jackIn_, opened);
        jackName_ = name;
        openIndex_ = sourceIndex;
    }
    before.reset();
    // Only now: a server gone at once finds the source counted as open.
    opened->Listen();
    return true;
}

bool MidiInput::Open(int sourceIndex)
{
    Close();
    if (sourceIndex < 0) {
        return false;
    }
    std::unique_ptr<RtMidiIn> opened;
    bool anySystem = false;
    detail::JackServer* silentJack = nullptr;
    std::string openFailure;
    std::string whyNot;
    const auto openOnJack = [&](detail::JackServer& jack, std::string& reason) {
        anySystem = OpenOnJack(jack, sourceIndex, reason, openFailure);
        silentJack = detail::JackServer::IsNoAnswer(reason) ? &jack : nullptr;
        return anySystem;
    };
    TryEachSystem(
        jackOnly_, openOnJack,
        [&](RtMidi::Api api, std::string& reason) {
            auto in = std::make_unique<RtMidiIn>(api, "Bellwyn2");
            detail::RtMidiReports reports;
            in->setErrorCallback(&detail::RtMidiReports::Collect, &reports);
            const unsigned int count = in->getPortCount();
            if (reports.Any()) {
                reason = reports.first;
                return false;
            }
            anySystem = true;
            if (static_cast<unsigned int>(sourceIndex) >= count) {
                return true; // the system that lists the sources has no such one
            }
            // Timing clock and active sensing would wake us many times a second for nothing.
            in->ignoreTypes(true, true, true);
            in->setCallback(&MidiInput::OnRtMidiMessage, this);
            in->openPort(static_cast<unsigned int>(sourceIndex), "Bellwyn2 Input");
            if (reports.Any()) {
                openFailure = reports.first;
                return true;
            }
            in->setErrorCallback([](RtMidiError::Type type, const std::string& text,
                                     void* self) { OnRtMidiError(type, text, self); },
                this);
            opened = std::move(in);
            return true;
        },
        whyNot);
    if (opened) {
        std::lock_guard lock(mutex_);
        in_ = std::move(opened);
        openIndex_ = sourceIndex;
        return true;
    }
    if (IsOpen()) {
        return true; // on JACK
    }
    if (!anySystem && silentJack) {
        // Said as it is, once while the server is silent, and not as a machine without MIDI.
        if (silentJack->FirstToMeetSilence()) {
            errors_.Report(detail::JackServer::kNoAnswer);
        }
    } else if (!anySystem) {
        errors_.Report("MIDI input is not available (" + whyNot + ")");
    } else if (openFailure.empty()) {
        errors_.Report("there is no MIDI source with index " + std::to_string(sourceIndex));
    } else {
        errors_.Report(
            "the MIDI source " + std::to_string(sourceIndex) + " cannot be opened (" + openFailure + ")");
    }
    return false;
}

void MidiInput::Close()
{
    std::unique_ptr<RtMidiIn> in;
    std::shared_ptr<detail::JackMidiSource> jackIn;
    {
        std::lock_guard lock(mutex_);
        in = std::move(in_);
        jackIn = std::move(jackIn_);
        openIndex_ = -1;
    }
    if (in) {
        // Joins RtMidi's input thread: no callback runs after this.
        in->closePort();
    }
    // Joins the source's own thread; where the server does not answer, its
    // client is left to the server's thread.
    if (jackIn && !jackIn->Close()) {
        detail::JackServer* jack = jackOnly_ ? jackOnly_ : MachineJack();
        if (jack->FirstToMeetSilence()) {
            errors_.Report(detail::JackServer::kNoAnswer);
        }
    }
}

void MidiInput::OnJackSourceGone()
{
    std::string name;
    {
        std::lock_guard lock(mutex_);
        openIndex_ = -1;
        name = jackName_;
    }
    errors_.Report("The JACK server went away; the MIDI source \"" + name + "\" is closed.");
    ClosedCallback closed;
    {
        std::lock_guard lock(callbackMutex_);
        closed = closed_;
    }
    if (closed) {
        closed();
    }
}

bool MidiInput::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return openIndex_ >= 0;
}

int MidiInput::GetOpenIndex() const
{
    std::lock_guard lock(mutex_);
    return openIndex_;
}

void MidiInput::SetMessageCallback(MessageCallback callback)
{
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(callback);
}

void MidiInput::SetErrorCallback(ErrorCallback callback)
{
    errors_.Set(std::move(callback));
}

void MidiInput::SetClosedCallback(ClosedCallback callback)
{
    std::lock_guard lock(callbackMutex_);
    closed_ = std::move(callback);
}

void MidiInput::OnRtMidiError(int type, const std::string& text, void* userData)
{
    if (type != RtMidiError::DEBUG_WARNING && userData) {
        static_cast<MidiInput*>(userData)->errors_.Report("MIDI input: " + text);
    }
}

void MidiInput::InjectMessage(const std::vector<unsigned char>& message)
{
    Deliver(message);
}

void MidiInput::OnRtMidiMessage(double /*timeStamp*/, std::vector<unsigned char>* message, void* userData)
{
    if (message && userData) {
        static_cast<MidiInput*>(userData)->Deliver(*message);
    }
}

void MidiInput::Deliver(const std::vector<unsigned char>& message)
{
    MessageCallback callback;
    {
        std::lock_guard lock(callbackMutex_);
        callback = callback_;
    }
    if (callback && !message.empty()) {
        callback(message);
    }
}

} // namespace mivo_midi
