#pragma once

#include <mivo_midi/midi_commands/CommandIds.h>
#include <mivo_midi/midi_commands/LearnedCommand.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mivo_midi {
class MidiClock;
}

namespace midi_commands {

// Remote commands from MIDI input: which message each command is bound to, the
// learning of a binding from the next message that comes in, and the
// recognition of bound messages. The conduct-beat command moves the MIDI clock
// one click (MidiClock::ConductBeat); every recognised command is also handed to
// the command handler.
//
// Learning reports through the event bus: `notify::names::midiCommandLearned`
// (payload: the LearnedCommand) and the GUI's LearnedMIDICommand; a cancelled or
// cleared binding sends the GUI's MIDICommandCanceled.
//
// Thread safety: messages arrive on the MIDI input thread, bindings change on the
// GUI thread; every operation takes the processor's lock, and no callback or
// notification runs while it is held.
class CommandProcessor {
public:
    using CommandHandler = std::function<void(unsigned char commandId)>;

    explicit CommandProcessor(mivo_midi::MidiClock* clock = nullptr);

    void SetClock(mivo_midi::MidiClock* clock);
    void SetCommandHandler(CommandHandler handler);
    void SetConductBeatCommandId(unsigned char commandId);
    unsigned char GetConductBeatCommandId() const;

    std::map<unsigned char, std::string> GetCommandNames() const { return StandardCommandNames(); }
    std::map<unsigned char, LearnedCommand> GetLearnedCommands() const;
    // Binds the command (a message bound to another command is taken from it).
    void SetMidiCommand(
        unsigned char commandId, unsigned char status, unsigned char channel, unsigned char note);
    void ClearMidiCommand(unsigned char commandId);
    // The next allowed message that comes in is bound to this command.
    void LearnMidiCommand(unsigned char commandId);
    bool IsMidiCommandLearning(unsigned char commandId) const;
    void CancelLearning();
    bool HasConductBeat() const;
    // Status bytes a command can be bound to: note on, control change, program change.
    static std::vector<int> GetAllowedCommandStatuses();

    // One incoming message: learns it when a command is learning, else runs the
    // command bound to it. Returns the command id learned or recognised.
    std::optional<unsigned char> ProcessMessage(const std::vector<unsigned char>& message);

private:
    // Removes other bindings of the same message; returns their ids.
    std::vector<unsigned char> BindLocked(const LearnedCommand& command);

    mutable std::mutex mutex_;
    mivo_midi::MidiClock* clock_;
    CommandHandler handler_;
    unsigned char conductBeatId_ = ConductBeat;
    std::map<unsigned char, LearnedCommand> learned_;
    std::optional<unsigned char> learning_;
};

} // namespace midi_commands
