#include "PortSink.h"

#include "Diagnostics.h"
#include "JackMidiPort.h"
#include "RealtimePriority.h"
#include "RtMidiApis.h"

#include <rtmidi/RtMidi.h>

#include <cerrno>

namespace mivo_midi::detail {

namespace {

// How often a writer whose messages wait for the JACK server's cycles looks
// at them.
constexpr auto kLookAtCycles = std::chrono::milliseconds(100);

} // namespace

void PortSink::OnRtMidiError(int type, const std::string& text, void* sink)
{
    // Called where the failure happened, the sending thread among them: the
    // report takes the text as it is.
    if (type != RtMidiError::DEBUG_WARNING) {
        static_cast<const PortSink*>(sink)->ReportError("MIDI port", text.c_str());
    }
}

std::unique_ptr<PortSink> PortSink::Create(
    const MidiOutputOptions& options, std::string& whyNot, ErrorReport report)
{
    std::unique_ptr<PortSink> sink(new PortSink());
    sink->SetErrorReport(std::move(report));
    bool portMissing = false;
    bool jackSilent = false;
    const auto api = TryEachCompiledMidiApi(
        [&](RtMidi::Api candidate, std::string& reason) {
            if (candidate == RtMidi::UNIX_JACK && JackMidiPort::Available()) {
                const bool opened
                    = sink->OpenJack(*JackServer::System(), options.midiPort, portMissing, reason);
                jackSilent = JackServer::IsNoAnswer(reason);
                return opened;
            }
            auto out = std::make_unique<RtMidiOut>(candidate, "Bellwyn2");
            RtMidiReports reports;
            out->setErrorCallback(&RtMidiReports::Collect, &reports);
            const unsigned int count = out->getPortCount();
            if (reports.Any()) {
                // The system is not running (JACK without a server): opening a port
                // on it would fail, or worse.
                reason = reports.first;
                return false;
            }
            int chosen = -1;
            std::string name;
            for (unsigned int i = 0; i < count && chosen < 0; ++i) {
                name = out->getPortName(i);
                if (options.midiPort.empty() || name.find(options.midiPort) != std::string::npos) {
                    chosen = static_cast<int>(i);
                }
            }
            if (chosen >= 0) {
                out->openPort(static_cast<unsigned int>(chosen), "Bellwyn2 Output");
            } else if (options.midiPort.empty()) {
                out->openVirtualPort("Bellwyn2");
                name = "Bellwyn2 (virtual port)";
            } else {
                portMissing = true;
                return false;
            }
            // RtMidi's isPortOpen is false for a virtual port and for any JACK port:
            // a failed open is seen by what it reported.
            if (reports.Any()) {
                reason = reports.first;
                return false;
            }
            out->setErrorCallback([](RtMidiError::Type type, const std::string& text,
                                      void* self) { OnRtMidiError(type, text, self); },
                sink.get());
            sink->out_ = std::move(out);
            sink->portName_ = name;
            return true;
        },
        whyNot);
    if (api) {
        whyNot.clear();
        sink->StartWriter(options.realTimePriority);
        return sink;
    }
    if (portMissing) {
        whyNot = "there is no MIDI port named \"" + options.midiPort + "\"";
    } else if (jackSilent) {
        whyNot = JackServer::kNoAnswerReason;
    } else {
        whyNot = "the system has no MIDI (" + whyNot + ")";
    }
    return nullptr;
}

std::unique_ptr<PortSink> PortSink::CreateOnJack(
    JackServer& jack, const MidiOutputOptions& options, std::string& whyNot, ErrorReport report)
{
    std::unique_ptr<PortSink> sink(new PortSink());
    sink->SetErrorReport(std::move(report));
    bool portMissing = false;
    if (!sink->OpenJack(jack, options.midiPort, portMissing, whyNot)) {
        return nullptr;
    }
    sink->StartWriter(options.realTimePriority);
    return sink;
}

bool PortSink::OpenJack(JackServer& jack, const std::string& wanted, bool& portMissing, std::string& whyNot)
{
    std::string name;
    // The server's loss wakes the writer, which says it.
    jackServer_ = &jack;
    jack_
        = JackMidiPort::Open(jack, wanted, name, portMissing, whyNot, [posted = posted_] { posted->Post(); });
    if (JackServer::IsNoAnswer(whyNot) && jack.FirstToMeetSilence()) {
        ReportError(JackServer::kNoAnswer);
    }
    portName_ = name;
    return jack_ != nullptr;
}

PortSink::PortSink() = default;

PortSink::~PortSink()
{
    if (writer_.joinable()) {
        quit_.store(true, std::memory_order_release);
        posted_->Post();
        writer_.join(); // it writes out what was handed over first
    }
    CloseJackPort();
    ReportDrops();
}

void PortSink::CloseJackPort()
{
    if (!jack_) {
        return;
    }
    const JackMidiPort::Closing closing = jack_->Close();
    if (closing.noAnswer) {
        if (jackServer_->FirstToMeetSilence()) {
            ReportError(JackServer::kNoAnswer);
        }
        return;
    }
    if (closing.unsent > 0 && !closing.serverGone) {
        const std::string text = "the JACK server did not take the last " + std::to_string(closing.unsent)
            + " MIDI messages before the port closed";
        ReportError(text.c_str());
    }
}

void PortSink::StartWriter(bool realTimePriority)
{
    writer_ = std::thread([this] { WriterMain(); });
    if (realTimePriority) {
        // Its wake adds to every message's time, as the sending thread's does.
        const std::string refused = RequestRealtimePriorityFor(writer_.native_handle(), "MIDI port writer");
        if (!refused.empty() && FirstTime("no-realtime:port-writer")) {
            detail::ReportError(refused);
        }
    }
}

void PortSink::Send(const SinkMessage& message)
{
    ShortMessage m;
    if (!ShortMessage::From(message.bytes, message.size, m)) {
        refused_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (!messages_.Push(m)) {
        dropped_.fetch_add(1, std::memory_order_relaxed); // never a report from the sending thread
        return;
    }
    posted_->Post();
}

void PortSink::WriterMain()
{
    ShortMessage m {};
    cyclesMovedAt_ = std::chrono::steady_clock::now();
    while (true) {
        if (jack_ && jack_->Waiting()) {
            // Messages wait for the server's cycles: whether it still calls
            // them is looked at now and then, also while nothing more is sent.
            posted_->WaitFor(kLookAtCycles);
        } else {
            posted_->Wait();
        }
        while (messages_.Pop(m)) {
            if (!jack_) {
                out_->sendMessage(m.bytes, m.size);
                continue;
            }
            switch (jack_->Write(m.bytes, m.size)) {
            case JackMidiPort::WriteResult::Queued:
            case JackMidiPort::WriteResult::ServerGone: // said once below, not as the port's fault
                break;
            case JackMidiPort::WriteResult::RingFull:
                dropped_.fetch_add(1, std::memory_order_relaxed);
                break;
            case JackMidiPort::WriteResult::Refused:
                refused_.fetch_add(1, std::memory_order_relaxed);
                break;
            }
        }
        WatchJackCycles();
        ReportDrops();
        if (quit_.load(std::memory_order_acquire) && messages_.Empty()) {
            return;
        }
    }
}

void PortSink::WatchJackCycles()
{
    if (!jack_ || jack_->ServerGone()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t cycles = jack_->Cycles();
    if (cycles != seenCycles_ || !jack_->Waiting()) {
        seenCycles_ = cycles;
        cyclesMovedAt_ = now;
        if (stalled_) {
            stalled_ = false;
            jackServer_->AnsweredAgain();
        }
        return;
    }
    if (!stalled_ && now - cyclesMovedAt_ >= jackServer_->Bound()) {
        // Stopped (SIGSTOP) or hung: said as its other callers say it, once
        // while it stays silent.
        stalled_ = true;
        if (jackServer_->FirstToMeetSilence()) {
            ReportError(JackServer::kNoAnswer);
        }
    }
}

void PortSink::ReportDrops()
{
    if (jack_ && jack_->ServerGone() && !saidServerGone_) {
        saidServerGone_ = true;
        const std::string text = "the JACK server went away; nothing more is sent to \"" + portName_ + "\"";
        ReportError(text.c_str());
    }
    const std::size_t dropped = dropped_.load(std::memory_order_relaxed);
    // What a silent server's full ring could not take is part of the silence
    // said; the count is said once it answers again.
    if (dropped != reportedDrops_ && !stalled_) {
        const std::string text = "the MIDI port fell behind; " + std::to_string(dropped - reportedDrops_)
            + " MIDI messages were dropped";
        reportedDrops_ = dropped;
        ReportError(text.c_str());
    }
    const std::size_t refused = refused_.load(std::memory_order_relaxed);
    if (refused != reportedRefusals_) {
        const std::string text = std::to_string(refused - reportedRefusals_)
            + " MIDI messages were not sent: empty or longer than three bytes";
        reportedRefusals_ = refused;
        ReportError(text.c_str());
    }
}

std::vector<std::string> PortSink::ListPorts(const ErrorReport& report)
{
    std::vector<std::string> names;
    bool anySystem = false;
    bool jackSilent = false;
    std::string whyNot;
    TryEachCompiledMidiApi(
        [&](RtMidi::Api api, std::string& reason) {
            if (api == RtMidi::UNIX_JACK && JackMidiPort::Available()) {
                // The ports Create plays to, listed the way it lists them.
                auto inputs = JackMidiPort::ListInputs(reason);
                if (!inputs) {
                    jackSilent = JackServer::IsNoAnswer(reason);
                    return false;
                }
                anySystem = true;
                names = std::move(*inputs);
                return true;
            }
            RtMidiOut out(api, "Bellwyn2");
            RtMidiReports reports;
            out.setErrorCallback(&RtMidiReports::Collect, &reports);
            const unsigned int count = out.getPortCount();
            std::vector<std::string> found;
            for (unsigned int i = 0; i < count && !reports.Any(); ++i) {
                found.push_back(out.getPortName(i));
            }
            if (reports.Any()) {
                reason = reports.first;
                return false;
            }
            // The first system that runs lists the ports, as it opens them.
            anySystem = true;
            names = std::move(found);
            return true;
        },
        whyNot);
    if (jackSilent) {
        // Said as it is, once while the server is silent, and not as a machine without MIDI.
        if (!anySystem && JackServer::System()->FirstToMeetSilence()) {
            Report(report, JackServer::kNoAnswer);
        }
    } else if (!anySystem && FirstTime("no-midi-ports")) {
        const std::string text = "MIDI ports are not available (" + whyNot + "); none are listed";
        Report(report, text.c_str());
    }
    return names;
}

} // namespace mivo_midi::detail
