#include <mivo_player_core/Interface.h>

#include <mivo_player_core/InterfacePlayerTransport.h>

#include <kit/Exceptions.h>
#include <midi_commands/CommandIds.h>
#include <midi_commands/CommandProcessor.h>
#include <mivo_midi/MidiInput.h>
#include <notify/GuiDispatcher.h>

#include <cstdio>

std::map<unsigned char, std::string> Interface::GetCommandNames()
{
    return midi_commands::StandardCommandNames();
}

std::vector<mivo_midi::MidiEndPoint> Interface::GetMidiSources()
{
    return mivo_midi::MidiInput::GetSources();
}

bool Interface::HasMidiSource()
{
    std::lock_guard lock(midiMutex_);
    return openSourceIndex_ >= 0;
}

UInt8 Interface::GetConnectedSourceIndex()
{
    std::lock_guard lock(midiMutex_);
    return openSourceIndex_ >= 0 && openSourceIndex_ < 0xFF ? static_cast<UInt8>(openSourceIndex_) : 0xFF;
}

void Interface::SetMidiSourceOpener(std::function<bool(int)> opener)
{
    std::lock_guard lock(midiMutex_);
    midiSourceOpener_ = std::move(opener);
}

midi_commands::CommandProcessor& Interface::ProcessorFor_(int sourceIndex)
{
    auto& processor = commandProcessors_[sourceIndex < 0 ? -1 : sourceIndex];
    if (!processor) {
        processor = std::make_unique<midi_commands::CommandProcessor>();
        processor->SetCommandHandler([this](unsigned char commandId) { OnRemoteCommand_(commandId); });
    }
    return *processor;
}

void Interface::SetMidiSource(int sourceIndex)
{
    if (IsShutDown()) {
        throw kit::RuntimeError("The player of the show has been shut down.");
    }
    std::function<bool(int)> opener;
    {
        std::lock_guard lock(midiMutex_);
        openSourceIndex_ = -1;
        opener = midiSourceOpener_;
        if (!midiInput_) {
            midiInput_ = std::make_unique<mivo_midi::MidiInput>();
            midiInput_->SetMessageCallback(
                [this](const std::vector<unsigned char>& message) { DeliverMidiMessage_(message); });
        }
    }
    // Closing joins the input thread, which takes midiMutex_ to deliver: not under it.
    midiInput_->Close();
    if (sourceIndex < 0) {
        return;
    }
    const bool opened = opener ? opener(sourceIndex) : midiInput_->Open(sourceIndex);
    if (!opened) {
        throw kit::IoError("The MIDI source " + std::to_string(sourceIndex) + " cannot be opened.");
    }
    mivo_midi::MidiClock* clock = transport_ ? transport_->GetConductClock() : nullptr;
    std::lock_guard lock(midiMutex_);
    ProcessorFor_(sourceIndex).SetClock(clock);
    openSourceIndex_ = sourceIndex;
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
    return ProcessorFor_(openSourceIndex_).GetLearnedCommands();
}

void Interface::LearnMidiCommand(unsigned char commandId)
{
    midi_commands::CommandProcessor* processor = nullptr;
    {
        std::lock_guard lock(midiMutex_);
        processor = &ProcessorFor_(openSourceIndex_);
    }
    // The processor notifies without its lock: neither may ours be held.
    processor->LearnMidiCommand(commandId);
}

bool Interface::IsMidiCommandLearning(unsigned char commandId)
{
    std::lock_guard lock(midiMutex_);
    return ProcessorFor_(openSourceIndex_).IsMidiCommandLearning(commandId);
}

void Interface::SetMidiCommand(unsigned char commandId, unsigned char status, unsigned char channel, unsigned char note)
{
    midi_commands::CommandProcessor* processor = nullptr;
    {
        std::lock_guard lock(midiMutex_);
        processor = &ProcessorFor_(openSourceIndex_);
    }
    processor->SetMidiCommand(commandId, status, channel, note);
}

std::vector<int> Interface::GetAllowedCommandStatuses()
{
    return midi_commands::CommandProcessor::GetAllowedCommandStatuses();
}

void Interface::InjectMidiMessage(const std::vector<unsigned char>& message)
{
    DeliverMidiMessage_(message);
}

void Interface::DeliverMidiMessage_(const std::vector<unsigned char>& message)
{
    midi_commands::CommandProcessor* processor = nullptr;
    {
        std::lock_guard lock(midiMutex_);
        if (IsShutDown() || openSourceIndex_ < 0) {
            return;
        }
        processor = &ProcessorFor_(openSourceIndex_);
    }
    processor->ProcessMessage(message);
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
            return; // the conduct beat moves the clock by itself
        }
        notify::guiDispatcher.SendMidiNotification();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MIDI remote command %d failed: %s\n", static_cast<int>(commandId), e.what());
    }
}

void Interface::CloseMidiInput_()
{
    std::unique_ptr<mivo_midi::MidiInput> input;
    {
        std::lock_guard lock(midiMutex_);
        input = std::move(midiInput_);
        openSourceIndex_ = -1;
    }
    // Joins the input thread: no message is delivered after this.
    input.reset();
    std::lock_guard lock(midiMutex_);
    for (auto& [index, processor] : commandProcessors_) {
        processor->SetClock(nullptr);
    }
}
