/*
 * Turns MIDI input into remote control of the player: a lazily made input delivers each message to
 * a command processor kept per source index, and each command the processor recognises becomes a
 * transport call. Learned commands are kept per source name in a file in the show folder; they are
 * restored the first time a named source opens and written again after each finished learn or
 * explicit set. midiMutex_ guards the input, the open index, the processors and the source names,
 * while commandFileMutex_ guards the kept commands; SaveLearnedCommands_ takes them in that order,
 * and no callback into a processor is made with either held.
 */
#include <mivo_player_core/Interface.h>

#include <mivo_player_core/EngineError.h>
#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/LearnedCommandFile.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/notify/GuiDispatcher.h>
#include <mivo_midi/MidiInput.h>
#include <mivo_midi/midi_commands/CommandIds.h>
#include <mivo_midi/midi_commands/CommandProcessor.h>

#include <string>

std::map<unsigned char, std::string> Interface::GetCommandNames()
{
    return midi_commands::StandardCommandNames();
}

std::vector<mivo_midi::MidiEndPoint> Interface::GetMidiSources()
{
    std::function<std::vector<mivo_midi::MidiEndPoint>()> lister;
    {
        std::lock_guard lock(midiMutex_);
        lister = midiSourceLister_;
    }
    // The lister is copied under the lock and called after it: the fallback goes through
    // MidiInput_, which takes midiMutex_ itself.
    return lister ? lister() : MidiInput_()->Sources(&NotifyMidiInputError);
}

void Interface::SetMidiInputMaker(std::function<std::unique_ptr<mivo_midi::MidiInput>()> maker)
{
    std::lock_guard lock(midiMutex_);
    midiInputMaker_ = std::move(maker);
}

// Made on the first call and kept until CloseMidiInput_ moves it out, so a maker set after that
// first call applies only to the next input. The callbacks capture this.
std::shared_ptr<mivo_midi::MidiInput> Interface::MidiInput_()
{
    std::lock_guard lock(midiMutex_);
    if (!midiInput_) {
        midiInput_ = midiInputMaker_ ? std::shared_ptr<mivo_midi::MidiInput>(midiInputMaker_())
                                     : std::make_shared<mivo_midi::MidiInput>();
        midiInput_->SetMessageCallback(
            [this](const std::vector<unsigned char>& message) { DeliverMidiMessage_(message); });
        midiInput_->SetErrorCallback(&NotifyMidiInputError);
        midiInput_->SetClosedCallback([this] { OnMidiSourceClosed_(); });
    }
    return midiInput_;
}

void Interface::OnMidiSourceClosed_()
{
    {
        std::lock_guard lock(midiMutex_);
        // With the index at -1, HasMidiSource turns false and DeliverMidiMessage_ drops any
        // further message.
        openSourceIndex_ = -1;
    }
    notify::callbackDispatcher.Notify(notify::names::midiSourceClosed, nullptr);
}

void Interface::SetMidiSourceLister(std::function<std::vector<mivo_midi::MidiEndPoint>()> lister)
{
    std::lock_guard lock(midiMutex_);
    midiSourceLister_ = std::move(lister);
}

bool Interface::HasMidiSource()
{
    std::lock_guard lock(midiMutex_);
    return openSourceIndex_ >= 0;
}

UInt8 Interface::GetConnectedSourceIndex()
{
    std::lock_guard lock(midiMutex_);
    // 0xFF stands for no source, so an index of 255 or more reads as none too: index 3 gives 3,
    // index 300 gives 0xFF.
    return openSourceIndex_ >= 0 && openSourceIndex_ < 0xFF ? static_cast<UInt8>(openSourceIndex_) : 0xFF;
}

void Interface::SetMidiSourceOpener(std::function<bool(int)> opener)
{
    std::lock_guard lock(midiMutex_);
    midiSourceOpener_ = std::move(opener);
}

midi_commands::CommandProcessor& Interface::ProcessorFor_(int sourceIndex)
{
    // Callers hold midiMutex_. Every negative index shares the processor under key -1, which is
    // the one used while no source is open. Processors are never erased here, so a pointer taken
    // under the lock stays usable after it is released.
    auto& processor = commandProcessors_[sourceIndex < 0 ? -1 : sourceIndex];
    if (!processor) {
        processor = std::make_unique<midi_commands::CommandProcessor>();
        processor->SetCommandHandler([this](unsigned char commandId) { OnRemoteCommand_(commandId); });
    }
    return *processor;
}

void Interface::SetMidiSource(int sourceIndex)
{
    // Serialises whole source changes; midiMutex_ alone is released around Close and the opener.
    const std::lock_guard change(sourceChangeMutex_);
    if (IsShutDown()) {
        throw kit::RuntimeError("The player of the show has been shut down.");
    }
    std::function<bool(int)> opener;
    {
        std::lock_guard lock(midiMutex_);
        // Cleared first, so messages that arrive during the change are dropped.
        openSourceIndex_ = -1;
        opener = midiSourceOpener_;
    }
    const std::shared_ptr<mivo_midi::MidiInput> input = MidiInput_();
    // Closing joins the input thread, which takes midiMutex_ to deliver: not under it.
    input->Close();
    if (sourceIndex < 0) {
        return;
    }
    // With an opener installed, its answer alone decides success; the input's own state is not
    // consulted, neither here nor below.
    const bool opened = opener ? opener(sourceIndex) : input->Open(sourceIndex);
    if (!opened) {
        throw kit::IoError("The MIDI source " + std::to_string(sourceIndex) + " cannot be opened.");
    }
    std::string sourceName;
    const std::vector<mivo_midi::MidiEndPoint> sources = GetMidiSources();
    // An index past the listed sources leaves the name empty, and a nameless source neither
    // restores nor saves learned commands.
    if (static_cast<std::size_t>(sourceIndex) < sources.size()) {
        sourceName = sources[static_cast<std::size_t>(sourceIndex)].GetSourceName();
    }
    // Before the source counts as open: no message meets half of its commands.
    RestoreLearnedCommands_(sourceIndex, sourceName);
    mivo_midi::MidiClock* clock = transport_ ? transport_->GetConductClock() : nullptr;
    std::lock_guard lock(midiMutex_);
    ProcessorFor_(sourceIndex).SetClock(clock);
    // A source that went away while it opened stays closed.
    if (opener || input->IsOpen()) {
        openSourceIndex_ = sourceIndex;
    }
}

void Interface::ReadLearnedCommands_()
{
    // A ReadError leaves the file untouched and sets commandFileUnread_, which stops every save in
    // this session from overwriting it; any other failure lets the next save write the file anew.
    const std::string path = kit::path::Join(showFolder, LearnedCommandFile::kFileName);
    try {
        auto kept = LearnedCommandFile::Read(path);
        std::lock_guard lock(commandFileMutex_);
        keptCommands_ = std::move(kept);
    } catch (const kit::ReadError& e) {
        {
            std::lock_guard lock(commandFileMutex_);
            commandFileUnread_ = true;
        }
        NotifyMidiInputError(std::string(e.what())
            + " It is left as it is, to be read again at the next start; until then the MIDI remote commands "
              "start unlearned, and commands learned now will not be saved.");
    } catch (const std::exception& e) {
        // The show plays without them; the file is written anew at the next learn.
        NotifyMidiInputError(std::string(e.what()) + " The MIDI remote commands start unlearned.");
    }
}

void Interface::RestoreLearnedCommands_(int sourceIndex, const std::string& sourceName)
{
    midi_commands::CommandProcessor* processor = nullptr;
    {
        std::lock_guard lock(midiMutex_);
        // The name is recorded on every open, but restoring happens only on the first open of each
        // index, so commands changed since survive a reopen.
        sourceNames_[sourceIndex] = sourceName;
        if (sourceName.empty() || !restoredSources_.insert(sourceIndex).second) {
            return;
        }
        processor = &ProcessorFor_(sourceIndex);
    }
    std::map<unsigned char, midi_commands::LearnedCommand> kept;
    {
        std::lock_guard lock(commandFileMutex_);
        const auto it = keptCommands_.find(sourceName);
        if (it != keptCommands_.end()) {
            // Copied under the file lock and applied after it is released.
            kept = it->second;
        }
    }
    // The processor notifies without its lock: neither may ours be held.
    for (const auto& [id, command] : kept) {
        processor->SetMidiCommand(id, command.status, command.channel, command.note);
    }
}

void Interface::SaveLearnedCommands_(int sourceIndex)
{
    // Held from the look at the commands to the end of the write, so that of two
    // saves racing, the later look is the one that stays in the file.
    std::lock_guard fileLock(commandFileMutex_);
    std::string sourceName;
    std::map<unsigned char, midi_commands::LearnedCommand> learned;
    {
        std::lock_guard lock(midiMutex_);
        const auto it = sourceNames_.find(sourceIndex);
        // A negative index (no open source) or an unnamed source returns before anything is
        // stored.
        if (sourceIndex < 0 || it == sourceNames_.end() || it->second.empty()) {
            return; // a source without a name cannot be found again
        }
        sourceName = it->second;
        learned = ProcessorFor_(sourceIndex).GetLearnedCommands();
    }
    // Stored in memory even when the file was unread, so the commands hold for the rest of the
    // session.
    keptCommands_[sourceName] = std::move(learned);
    if (commandFileUnread_) {
        return;
    }
    try {
        LearnedCommandFile::Write(kit::path::Join(showFolder, LearnedCommandFile::kFileName), keptCommands_);
    } catch (const std::exception& e) {
        NotifyMidiInputError(
            std::string(e.what()) + " The learned MIDI commands hold until the show is closed.");
    }
}

bool Interface::GetHasConductBeat()
{
    std::lock_guard lock(midiMutex_);
    if (openSourceIndex_ < 0) {
        return false; // nobody could give the beat
    }
    return ProcessorFor_(openSourceIndex_).HasConductBeat();
}

std::map<unsigned char, midi_commands::LearnedCommand> Interface::GetLearnedCommands()
{
    std::lock_guard lock(midiMutex_);
    // With no open source this reads the shared processor under key -1.
    return ProcessorFor_(openSourceIndex_).GetLearnedCommands();
}

void Interface::LearnMidiCommand(unsigned char commandId)
{
    midi_commands::CommandProcessor* processor = nullptr;
    int sourceIndex = -1;
    {
        std::lock_guard lock(midiMutex_);
        sourceIndex = openSourceIndex_;
        processor = &ProcessorFor_(sourceIndex);
    }
    // The processor notifies without its lock: neither may ours be held.
    processor->LearnMidiCommand(commandId);
    // Published only after the processor starts learning, so SaveFinishedLearn_ never mistakes a
    // command not yet started for a finished one.
    learningCommand_.store(commandId);
    // The input may have learned it already, before it could see the command.
    SaveFinishedLearn_(*processor, sourceIndex);
}

void Interface::SaveFinishedLearn_(midi_commands::CommandProcessor& processor, int sourceIndex)
{
    // -1 means no learn is waiting to be saved.
    int learning = learningCommand_.load();
    if (learning < 0 || processor.IsMidiCommandLearning(static_cast<unsigned char>(learning))) {
        return;
    }
    // Learned (or given up for another command): saved once, by whoever gets here first.
    if (learningCommand_.compare_exchange_strong(learning, -1)) {
        SaveLearnedCommands_(sourceIndex);
    }
}

bool Interface::IsMidiCommandLearning(unsigned char commandId)
{
    std::lock_guard lock(midiMutex_);
    return ProcessorFor_(openSourceIndex_).IsMidiCommandLearning(commandId);
}

void Interface::SetMidiCommand(
    unsigned char commandId, unsigned char status, unsigned char channel, unsigned char note)
{
    midi_commands::CommandProcessor* processor = nullptr;
    int sourceIndex = -1;
    {
        std::lock_guard lock(midiMutex_);
        sourceIndex = openSourceIndex_;
        processor = &ProcessorFor_(sourceIndex);
    }
    // An explicit setting is saved at once rather than waiting for a learn to finish.
    processor->SetMidiCommand(commandId, status, channel, note);
    SaveLearnedCommands_(sourceIndex);
}

std::vector<int> Interface::GetAllowedCommandStatuses()
{
    return midi_commands::CommandProcessor::GetAllowedCommandStatuses();
}

void Interface::InjectMidiMessage(const std::vector<unsigned char>& message)
{
    // Takes the same path as real input, so an injected message is dropped while no source is
    // open.
    DeliverMidiMessage_(message);
}

void Interface::DeliverMidiMessage_(const std::vector<unsigned char>& message)
{
    midi_commands::CommandProcessor* processor = nullptr;
    int sourceIndex = -1;
    {
        std::lock_guard lock(midiMutex_);
        if (IsShutDown() || openSourceIndex_ < 0) {
            return;
        }
        sourceIndex = openSourceIndex_;
        processor = &ProcessorFor_(sourceIndex);
    }
    // Called without midiMutex_ held: the processor may call OnRemoteCommand_, and the transport
    // calls made there may take other locks.
    processor->ProcessMessage(message);
    SaveFinishedLearn_(*processor, sourceIndex);
}

void Interface::OnRemoteCommand_(unsigned char commandId)
{
    if (IsShutDown()) {
        return;
    }
    // Runs on the MIDI input thread: nothing may escape into it.
    try {
        switch (commandId) {
        case midi_commands::Play:
            Play();
            break;
        case midi_commands::Pause:
            Pause(false);
            break;
        case midi_commands::Continue:
            Continue();
            break;
        case midi_commands::Stop:
            Stop();
            break;
        case midi_commands::NextSong:
            NextSong();
            break;
        case midi_commands::PreviousSong:
            PrevSong();
            break;
        case midi_commands::NextMarker:
            SeekRight();
            break;
        case midi_commands::PreviousMarker:
            SeekLeft();
            break;
        default:
            // No GUI notification is sent for these.
            return; // the conduct beat moves the clock by itself
        }
        notify::guiDispatcher.SendMidiNotification();
    } catch (const std::exception& e) {
        NotifyMidiInputError(
            "MIDI remote command " + std::to_string(static_cast<int>(commandId)) + " failed: " + e.what());
    }
}

void Interface::CloseMidiInput_()
{
    std::shared_ptr<mivo_midi::MidiInput> input;
    {
        std::lock_guard lock(midiMutex_);
        // Moved out under the lock, so a concurrent MidiInput_ makes a fresh input rather than
        // handing out the one being closed.
        input = std::move(midiInput_);
        openSourceIndex_ = -1;
    }
    // Joins the input thread: no message is delivered after this.
    if (input) {
        // Outside the lock, because the input thread takes midiMutex_ to deliver and Close waits
        // for it.
        input->Close();
    }
    input.reset();
    std::lock_guard lock(midiMutex_);
    // The clocks belong to the transport; clearing them leaves no processor holding a clock after
    // the input is closed. A second call finds no input and only clears them again.
    for (auto& [index, processor] : commandProcessors_) {
        processor->SetClock(nullptr);
    }
}
