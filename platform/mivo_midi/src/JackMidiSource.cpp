/*
 * Opens a JACK client of its own on the server's thread, registers an input port on it and
 * connects the chosen JACK MIDI output to that port. Each process cycle filters and parses the
 * arriving events into a ring and posts a wakeup. The deliverer thread that Listen starts drains
 * the ring into onMessage and reports the server's loss once through onGone. Close stops that
 * thread before shutting the client on the server, so no callback runs after Close has begun.
 */
#include "JackMidiSource.h"

#include "JackClientTries.h"

namespace mivo_midi::detail {

namespace {

// What RtMidi's input was told to ignore: system exclusive, time code and
// timing clock, active sensing; they would wake the listener many times a
// second for nothing.
bool Ignored(std::uint8_t status)
{
    return status == 0xF0 || status == 0xF7 || status == 0xF1 || status == 0xF8 || status == 0xFE;
}

} // namespace

JackMidiSource::JackMidiSource(JackServer& server, MessageCallback onMessage, GoneCallback onGone)
    : OwnJackClient(server)
    , onMessage_(std::move(onMessage))
    , onGone_(std::move(onGone))
{
}

std::optional<std::vector<std::string>> JackMidiSource::List(JackServer& server, std::string& whyNot)
{
    return ListMidiPorts(server, MidiPortDirection::Outputs, whyNot);
}

JackMidiSource::Handle JackMidiSource::Open(JackServer& server, int index, MessageCallback onMessage,
    GoneCallback onGone, std::string& name, Failure& failure)
{
    // Each try starts from a cleared failure. Retrying stops when no server was seen, the index is
    // out of range, or the server does not answer, because another try would meet the same result.
    return WithJackClientTries([&](bool& tryAgain) {
        failure = {};
        auto source = OpenOnce(server, index, onMessage, onGone, name, failure);
        tryAgain = !source && !failure.noServer && !failure.noSuchSource
            && !JackServer::IsNoAnswer(failure.whyNot);
        return source;
    });
}

// Carries what Start produced on the server's thread back to the caller: the object made, the
// connected source's name and why it failed.
struct JackMidiSource::Opened {
    JackMidiSource* made = nullptr;
    std::string name;
    Failure failure;
};

JackMidiSource::Handle JackMidiSource::OpenOnce(JackServer& server, int index,
    const MessageCallback& onMessage, const GoneCallback& onGone, std::string& name, Failure& failure)
{
    // Its callbacks never run where the call is left to end by itself: nobody
    // made it Listen.
    auto opened = AskToOpen<JackMidiSource, Opened>(
        server, [&server, onMessage, onGone] { return new JackMidiSource(server, onMessage, onGone); },
        [index](JackMidiSource& source, Opened& result) { return source.Start(index, result); });
    // No answer means the call ran past the bound or an earlier call has not ended. Setting
    // kNoAnswerReason makes IsNoAnswer true, which stops Open's retries.
    if (!opened) {
        failure.whyNot = JackServer::kNoAnswerReason;
        return nullptr;
    }
    name = opened->name;
    failure = opened->failure;
    // The Handle's Release closes the source before freeing it.
    return Handle(opened->made);
}

// Each step needs the one before it: the client is opened, the outputs are listed, the port is
// registered, the callbacks are set, the client is activated, and then the source is connected.
// The first step that fails returns false with the failure filled in.
bool JackMidiSource::Start(int index, Opened& opened)
{
    bool serverSeen = false;
    if (!OpenOnServer(opened.failure.whyNot, serverSeen)) {
        // A server that was seen but refused leaves noServer false, so Open tries again.
        opened.failure.noServer = !serverSeen;
        return false;
    }
    const std::vector<std::string> sources = jack_.MidiOutputs(client_);
    // With three outputs, index 3 or -1 is rejected as noSuchSource and is not retried.
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size()) {
        opened.failure.noSuchSource = true;
        return false;
    }
    opened.name = sources[static_cast<std::size_t>(index)];
    port_ = jack_.RegisterMidiInput(client_, "Bellwyn2 Input");
    if (!port_) {
        opened.failure.whyNot = "the JACK MIDI port cannot be made";
        return false;
    }
    // The callbacks are set before Activate because activation starts the cycles that call
    // Process. `this` is the user data the static callbacks cast back.
    if (!jack_.SetCallbacks(client_, &JackMidiSource::Process, &JackMidiSource::OnShutdown, nullptr, this)
        || !jack_.Activate(client_)) {
        opened.failure.whyNot = "the JACK client cannot be started";
        return false;
    }
    // Marked active as soon as Activate succeeded, so a failed Connect below leaves the client
    // active.
    active_ = true;
    if (!jack_.Connect(client_, opened.name, jack_.PortName(port_))) {
        opened.failure.whyNot = "\"" + opened.name + "\" cannot be connected to the JACK MIDI port";
        return false;
    }
    return true;
}

void JackMidiSource::Listen()
{
    // A second Listen does not start a second thread.
    if (!deliverer_.joinable()) {
        deliverer_ = std::thread([this] { DelivererMain(); });
    }
}

bool JackMidiSource::Close()
{
    // A repeated Close returns the first call's answer and does nothing more.
    if (closed_) {
        return answered_;
    }
    closed_ = true;
    if (deliverer_.joinable()) {
        // The quit flag is stored before Post, so the woken thread sees it. The join finishes
        // before ShutOnServer, so no callback runs while the client is shut.
        quit_.store(true, std::memory_order_release);
        wake_.Post();
        deliverer_.join();
    }
    answered_ = ShutOnServer();
    return answered_;
}

void JackMidiSource::Release::operator()(JackMidiSource* source) const
{
    source->Close();
    Free(source);
}

// Runs once per JACK cycle and always returns 0.
int JackMidiSource::Process(std::uint32_t frames, void* self)
{
    auto& source = *static_cast<JackMidiSource*>(self);
    void* buffer = source.jack_.MidiBuffer(source.port_, frames);
    if (!buffer) {
        return 0;
    }
    bool any = false;
    const std::uint32_t count = source.jack_.MidiEventCount(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        ShortMessage message;
        // An event is skipped when it cannot be read, is empty, has an ignored status or does not
        // parse as a ShortMessage.
        if (!source.jack_.ReadMidi(buffer, i, bytes, size) || size == 0 || Ignored(bytes[0])
            || !ShortMessage::From(bytes, size, message)) {
            continue;
        }
        // A listener that fell this far behind loses the newest.
        any = source.messages_.Push(message) || any;
    }
    // A cycle posts at most one wakeup, and only when something was pushed.
    if (any) {
        source.wake_.Post();
    }
    return 0;
}

void JackMidiSource::OnShutdown(void* self)
{
    auto& source = *static_cast<JackMidiSource*>(self);
    // The deliverer is woken even with an empty ring, so it can report the loss.
    source.SetServerGone();
    source.wake_.Post();
}

void JackMidiSource::DelivererMain()
{
    bool saidGone = false;
    ShortMessage message;
    std::vector<unsigned char> bytes;
    while (!quit_.load(std::memory_order_acquire)) {
        wake_.Wait();
        // Quit is checked before each message, so Close does not wait for the ring to drain.
        while (!quit_.load(std::memory_order_acquire) && messages_.Pop(message)) {
            // A single buffer is reused for every message to avoid allocating per message.
            bytes.assign(message.bytes, message.bytes + message.size);
            if (onMessage_) {
                onMessage_(bytes);
            }
        }
        // onGone runs once, after the messages that were already queued, and not when quitting.
        if (!saidGone && ServerGone() && !quit_.load(std::memory_order_acquire)) {
            saidGone = true;
            if (onGone_) {
                onGone_();
            }
        }
    }
}

} // namespace mivo_midi::detail
