/*
 * Turns incoming MIDI channel messages into command ids, either by binding the next suitable press
 * to the command being learned or by looking up a learned binding and running it. The bindings,
 * the learning id, the handler, the clock and the conduct-beat id all sit under one mutex. The
 * methods that touch them take it briefly, and dispatcher notifications, the clock's ConductBeat
 * and the handler run only after it is released. Learning is armed by LearnMidiCommand and ended
 * by a bound message or CancelLearning, and any binding displaced or abandoned is announced as
 * canceled.
 */
#include <mivo_midi/midi_commands/CommandProcessor.h>

#include <mivo_midi/MidiClock.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <algorithm>

namespace midi_commands {
namespace {

// Compares as int because the allowed list is a vector<int>: 0x90 passes, while 0x80 (note-off)
// does not, so a release is never learned.
bool IsAllowed(unsigned char kind)
{
    const auto allowed = CommandProcessor::GetAllowedCommandStatuses();
    return std::find(allowed.begin(), allowed.end(), static_cast<int>(kind)) != allowed.end();
}

} // namespace

// The clock may be null; ProcessMessage then skips the clock's beat and only calls the handler.
CommandProcessor::CommandProcessor(mivo_midi::MidiClock* clock)
    : clock_(clock)
{
}

void CommandProcessor::SetClock(mivo_midi::MidiClock* clock)
{
    std::lock_guard lock(mutex_);
    clock_ = clock;
}

void CommandProcessor::SetCommandHandler(CommandHandler handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void CommandProcessor::SetConductBeatCommandId(unsigned char commandId)
{
    std::lock_guard lock(mutex_);
    conductBeatId_ = commandId;
}

unsigned char CommandProcessor::GetConductBeatCommandId() const
{
    std::lock_guard lock(mutex_);
    return conductBeatId_;
}

std::map<unsigned char, LearnedCommand> CommandProcessor::GetLearnedCommands() const
{
    std::lock_guard lock(mutex_);
    return learned_;
}

// Caller holds mutex_. Every other command bound to the same status, channel and note is removed,
// so one message never maps to two ids. The command then takes its own id's slot, replacing an
// earlier binding of that id. The removed ids are returned so the caller can announce them after
// unlocking.
std::vector<unsigned char> CommandProcessor::BindLocked(const LearnedCommand& command)
{
    std::vector<unsigned char> taken;
    for (auto it = learned_.begin(); it != learned_.end();) {
        const LearnedCommand& other = it->second;
        if (it->first != command.commandId && other.status == command.status
            && other.channel == command.channel && other.note == command.note) {
            taken.push_back(it->first);
            it = learned_.erase(it);
        } else {
            ++it;
        }
    }
    learned_[command.commandId] = command;
    return taken;
}

void CommandProcessor::SetMidiCommand(
    unsigned char commandId, unsigned char status, unsigned char channel, unsigned char note)
{
    // Masked to the shape ProcessMessage learns: status 0x93 becomes 0x90, channel keeps its low
    // nibble and note its low seven bits. The status is not checked against the allowed list here.
    LearnedCommand command { commandId, static_cast<unsigned char>(status & 0xF0),
        static_cast<unsigned char>(channel & 0x0F), static_cast<unsigned char>(note & 0x7F) };
    std::vector<unsigned char> taken;
    {
        std::lock_guard lock(mutex_);
        taken = BindLocked(command);
    }
    // Notifications go out after the lock is released, so no listener runs while mutex_ is held.
    for (unsigned char id : taken) {
        notify::guiDispatcher.SendMIDICommandCanceled(id);
    }
    notify::callbackDispatcher.Notify(notify::names::midiCommandLearned, &command);
}

void CommandProcessor::ClearMidiCommand(unsigned char commandId)
{
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        removed = learned_.erase(commandId) > 0;
    }
    if (removed) {
        notify::guiDispatcher.SendMIDICommandCanceled(commandId);
        // The conduct beat may be gone: listeners re-read what is learned.
        LearnedCommand none { commandId, 0, 0, 0 };
        notify::callbackDispatcher.Notify(notify::names::midiCommandLearned, &none);
    }
}

void CommandProcessor::LearnMidiCommand(unsigned char commandId)
{
    std::optional<unsigned char> previous;
    {
        std::lock_guard lock(mutex_);
        previous = learning_;
        learning_ = commandId;
    }
    // Switching learning to another id cancels the first id's learning in the GUI; asking again
    // for the same id sends nothing.
    if (previous && *previous != commandId) {
        notify::guiDispatcher.SendMIDICommandCanceled(*previous);
    }
}

bool CommandProcessor::IsMidiCommandLearning(unsigned char commandId) const
{
    std::lock_guard lock(mutex_);
    return learning_ && *learning_ == commandId;
}

void CommandProcessor::CancelLearning()
{
    std::optional<unsigned char> previous;
    {
        std::lock_guard lock(mutex_);
        previous = learning_;
        learning_.reset();
    }
    // Only an armed learning is announced; with nothing pending the call changes nothing.
    if (previous) {
        notify::guiDispatcher.SendMIDICommandCanceled(*previous);
    }
}

bool CommandProcessor::HasConductBeat() const
{
    std::lock_guard lock(mutex_);
    return learned_.count(conductBeatId_) > 0;
}

std::vector<int> CommandProcessor::GetAllowedCommandStatuses()
{
    // The kinds a command can be learned from: note-on, control change and program change.
    return { 0x90, 0xB0, 0xC0 };
}

std::optional<unsigned char> CommandProcessor::ProcessMessage(const std::vector<unsigned char>& message)
{
    if (message.size() < 2 || message[0] < 0x80 || message[0] >= 0xF0) {
        return std::nullopt; // only channel messages bind or command
    }
    const unsigned char kind = message[0] & 0xF0;
    // A press is either a program change or a three-byte message whose third byte is nonzero.
    // Note-on with velocity 0 and controller value 0 count as releases and are ignored while
    // learning. A two-byte message other than a program change is never a press.
    const bool pressed = (kind == 0xC0) || (message.size() >= 3 && message[2] != 0);
    std::unique_lock lock(mutex_);
    if (learning_) {
        if (!IsAllowed(kind) || !pressed) {
            return std::nullopt;
        }
        LearnedCommand command { *learning_, kind, static_cast<unsigned char>(message[0] & 0x0F),
            static_cast<unsigned char>(message[1] & 0x7F) };
        // Learning ends with the first accepted press, so a second press goes to lookup.
        learning_.reset();
        const auto taken = BindLocked(command);
        lock.unlock();
        for (unsigned char id : taken) {
            notify::guiDispatcher.SendMIDICommandCanceled(id);
        }
        // The learned notice goes to callback listeners, and packed to the GUI, only after the
        // displaced ids are canceled.
        notify::callbackDispatcher.Notify(notify::names::midiCommandLearned, &command);
        notify::guiDispatcher.SendLearnedMIDICommand(command.Pack());
        return command.commandId;
    }
    // Bindings are visited in command-id order, and the first whose Matches accepts the message
    // wins.
    for (const auto& [id, command] : learned_) {
        if (command.Matches(message)) {
            const unsigned char commandId = id;
            // Only the conduct-beat id drives the clock. Clock and handler are copied here so that
            // they can be used after the lock is dropped, even if SetClock or SetCommandHandler
            // run meanwhile.
            mivo_midi::MidiClock* clock = commandId == conductBeatId_ ? clock_ : nullptr;
            CommandHandler handler = handler_;
            lock.unlock();
            // The clock's beat comes first, and the handler is still called for the conduct beat.
            if (clock) {
                clock->ConductBeat();
            }
            if (handler) {
                handler(commandId);
            }
            return commandId;
        }
    }
    return std::nullopt;
}

} // namespace midi_commands
