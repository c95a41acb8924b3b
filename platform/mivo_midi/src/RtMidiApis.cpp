/*
 * Finds a working RtMidi back end by running an attempt for each API in turn. It gathers each
 * failure's reason from, in order, the attempt itself (or an RtMidiError it throws), what RtMidi
 * prints to std::cerr, and libjack's own messages. CerrCapture and JackCapture redirect those
 * outputs only while they live, once per attempt. A static mutex keeps attempts one at a time,
 * because both redirections are process-wide.
 */
#include "RtMidiApis.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#ifdef MIVO_HAVE_JACK
#include <jack/jack.h>
#endif

namespace mivo_midi::detail {

void RtMidiReports::Collect(RtMidiError::Type type, const std::string& text, void* reports)
{
    auto* self = static_cast<RtMidiReports*>(reports);
    // Debug chatter says nothing about whether the system works.
    if (self && self->first.empty() && type != RtMidiError::DEBUG_WARNING) {
        // Empty text still gets a placeholder, so Any() reports the failure.
        self->first = text.empty() ? std::string("an unnamed MIDI error") : text;
    }
}

std::vector<RtMidi::Api> CompiledMidiApis()
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> apis;
    for (RtMidi::Api api : compiled) {
        // The dummy and unspecified entries are removed so neither can ever count as a working
        // system.
        if (api != RtMidi::RTMIDI_DUMMY && api != RtMidi::UNSPECIFIED) {
            apis.push_back(api);
        }
    }
    return apis;
}

std::string MidiApiName(RtMidi::Api api)
{
    switch (api) {
    case RtMidi::LINUX_ALSA:
        return "ALSA";
    case RtMidi::UNIX_JACK:
        return "JACK";
    default:
        // Other APIs use RtMidi's display name.
        return RtMidi::getApiDisplayName(api);
    }
}

namespace {

#ifdef MIVO_HAVE_JACK
// libjack writes its own messages to standard error ("Cannot connect to server
// socket ..." from JACK 2 when no server runs), whichever library is installed.
// They go to us instead: while an attempt runs they are its reason, at other
// times they are dropped (RtMidi's error callback reports what matters).
struct JackMessages {
    std::mutex mutex;
    std::string* capture = nullptr;

    static JackMessages& Get()
    {
        // One instance shared by every capture, created on first use.
        static JackMessages messages;
        return messages;
    }
    static void Take(const char* text)
    {
        JackMessages& self = Get();
        std::lock_guard lock(self.mutex);
        // Only the first message of an attempt is kept; with capture null, between attempts,
        // messages are dropped.
        if (self.capture != nullptr && self.capture->empty() && text != nullptr) {
            *self.capture = text;
        }
    }
};

// Catches libjack's messages into `reason` while it lives.
class JackCapture {
public:
    explicit JackCapture(std::string& reason)
    {
        static std::once_flag quiet;
        // The handlers are installed once for the process and stay installed; outside an attempt
        // they have nowhere to write.
        std::call_once(quiet, [] {
            jack_set_error_function(&JackMessages::Take);
            jack_set_info_function(&JackMessages::Take);
        });
        std::lock_guard lock(JackMessages::Get().mutex);
        // The pointer is set under the same mutex Take reads it with.
        JackMessages::Get().capture = &reason;
    }
    ~JackCapture()
    {
        std::lock_guard lock(JackMessages::Get().mutex);
        JackMessages::Get().capture = nullptr;
    }
    JackCapture(const JackCapture&) = delete;
    JackCapture& operator=(const JackCapture&) = delete;
};
#else
class JackCapture {
public:
    explicit JackCapture(std::string&) { }
};
#endif

// Takes what is written to std::cerr while it lives.
class CerrCapture {
public:
    CerrCapture()
        : saved_(std::cerr.rdbuf(captured_.rdbuf()))
    {
    }
    ~CerrCapture() { std::cerr.rdbuf(saved_); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    // What was written, without the blank lines RtMidi puts around it.
    std::string Text() const
    {
        std::string text = captured_.str();
        // Example: "\n first\nsecond\n\n" becomes "first second".
        const auto first = text.find_first_not_of(" \n");
        if (first == std::string::npos) {
            return {};
        }
        const auto last = text.find_last_not_of(" \n");
        text = text.substr(first, last - first + 1);
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

private:
    std::ostringstream captured_;
    std::streambuf* saved_;
};

} // namespace

std::optional<RtMidi::Api> TryEachMidiApi(
    const std::vector<RtMidi::Api>& apis, const MidiApiAttempt& attempt, std::string& whyNot)
{
    static std::mutex attempts;
    std::lock_guard lock(attempts);
    whyNot.clear();
    for (RtMidi::Api api : apis) {
        std::string reason;
        std::string jackSaid;
        // Both captures live in the loop body, so std::cerr and the JACK target are restored at
        // the end of each try, including when an API is returned.
        CerrCapture printed;
        JackCapture jack(jackSaid);
        try {
            if (attempt(api, reason)) {
                return api;
            }
        } catch (const RtMidiError& error) {
            reason = error.getMessage();
        }
        // A reason of its own wins; printed text comes next, and libjack's message is used last.
        if (reason.empty()) {
            reason = printed.Text();
        }
        if (reason.empty()) {
            reason = jackSaid;
        }
        // A failure with no reason adds nothing, so whyNot can stay empty even when every API
        // failed.
        if (!reason.empty()) {
            whyNot += (whyNot.empty() ? "" : "; ") + MidiApiName(api) + ": " + reason;
        }
    }
    if (apis.empty()) {
        whyNot = "RtMidi was built without a MIDI system";
    }
    return std::nullopt;
}

std::optional<RtMidi::Api> TryEachCompiledMidiApi(const MidiApiAttempt& attempt, std::string& whyNot)
{
    return TryEachMidiApi(
        CompiledMidiApis(),
        [&](RtMidi::Api api, std::string& reason) {
            // Checked before an RtMidi object is built, so errno here comes from access.
            if (api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", R_OK | W_OK) != 0) {
                reason = std::string("no ALSA sequencer (/dev/snd/seq: ") + std::strerror(errno) + ")";
                return false;
            }
            return attempt(api, reason);
        },
        whyNot);
}

} // namespace mivo_midi::detail
