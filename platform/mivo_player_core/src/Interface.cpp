#include <mivo_player_core/Interface.h>

#include <mivo_player_core/EngineError.h>
#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_core/Directories.h>
#include <mivo_core/cmn/FileVersion.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/SongGeometryOf.h>
#include <mivo_midi/MidiInput.h>
#include <mivo_midi/midi_commands/CommandProcessor.h>
#include <mivo_security/ScorePackage.h>

#include <algorithm>
#include <filesystem>
#include <string.h>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr const char* kChangeLogExtension = ".logdata";

// The version a changelog file's name gives (what stands between its last '-'
// and its last '.'); 0.0 for a name without one.
cmn::FileVersion NameVersion(const std::string& name)
{
    const auto dash = name.rfind('-');
    const auto dot = name.rfind('.');
    if (dash == std::string::npos || dot == std::string::npos || dash > dot) {
        return {};
    }
    return cmn::FileVersion(name.substr(dash + 1, dot - dash - 1));
}

// The changelog files of the folder, highest version first; of equal versions
// the greatest name first, so the order does not depend on the order the folder
// lists its files in.
std::vector<std::string> ChangeLogFilesNewestFirst(const std::string& folder)
{
    std::vector<std::pair<cmn::FileVersion, std::string>> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.size() <= std::char_traits<char>::length(kChangeLogExtension)
            || !name.ends_with(kChangeLogExtension) || name.front() == '.'
            || !it->is_regular_file(typeError)) {
            continue;
        }
        files.emplace_back(NameVersion(name), name);
    }
    if (error) {
        throw kit::IoError("The show folder \"" + folder + "\" cannot be listed: " + error.message() + ".");
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second > b.second);
    });
    std::vector<std::string> names;
    names.reserve(files.size());
    for (auto& [version, name] : files) {
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

Interface::Interface(const std::string& showFolder, const std::string& dataFolder)
    : showFolder(showFolder)
    , dataFolder(dataFolder)
{
    ReadShow_();
    Interface::LoadChangeLogEditor();
    Interface::LoadShowData();
    ReadLearnedCommands_();
}

Interface::~Interface()
{
    // The concrete player is gone by now; only the input thread may still run.
    CloseMidiInput_();
    UnregisterActiveChangeLog_();
    // The key is of no use to anyone once the show is gone.
    if (!keyBytes.empty()) {
        explicit_bzero(keyBytes.data(), keyBytes.size());
    }
}

void Interface::ReadShow_()
{
    std::error_code error;
    if (showFolder.empty() || !std::filesystem::is_directory(showFolder, error)) {
        throw kit::IoError("The show folder \"" + showFolder + "\" does not exist.");
    }
    showData = mivo_midi::ShowDataReader::Read(showFolder);
    const mivo_midi::ShowInfo& info = showData.GetInfo();
    scoreFileName = info.scoreFile;
    if (!scoreFileName.empty()) {
        try {
            keyBytes = mivo_sec::ReadKeyFile(kit::path::Join(showFolder, info.keyFile));
        } catch (const std::exception& e) {
            // The music plays without the score; the score stream then says why
            // it cannot be read.
            NotifyEngineError(e.what());
            keyBytes.clear();
        }
    }
}

void Interface::LoadChangeLogEditor()
{
    if (changelogFileName_.empty() && !editor_) {
        OpenNewestReadableChangeLog_();
        return;
    }
    if (changelogFileName_.empty()) {
        UseChangeLog_(std::make_shared<CL::ChangeLog>(), {}, {});
        return;
    }
    OpenChangeLog_(changelogFileName_);
}

void Interface::OpenNewestReadableChangeLog_()
{
    // A damaged file must not keep the show from opening: the newest version
    // that reads plays, and the damaged ones stay on disk as they are for the
    // user to see to.
    unreadChangeLogs_.clear();
    for (const std::string& fileName : ChangeLogFilesNewestFirst(showFolder)) {
        try {
            OpenChangeLog_(fileName);
            return;
        } catch (const kit::IoError& e) {
            unreadChangeLogs_.push_back({ fileName, NameVersion(fileName), e.what(), false });
        } catch (const CL::ChangeLogVersionError& e) {
            unreadChangeLogs_.push_back({ fileName, NameVersion(fileName), e.what(), true });
        }
    }
    // None reads (or there is none): an empty one, version 0.0; its first save
    // names the file.
    UseChangeLog_(std::make_shared<CL::ChangeLog>(), {}, {});
}

void Interface::OpenChangeLog_(const std::string& fileName)
{
    const std::string keyFile = kit::path::Join(showFolder, showData.GetInfo().keyFile);
    auto changelog = std::make_shared<CL::ChangeLog>(kit::path::Join(showFolder, fileName), keyFile);
    mivo_ext::queries::LoadRepairs repairs = mivo_ext::queries::RepairChangeLogOnLoad(*changelog, showData);
    UseChangeLog_(std::move(changelog), fileName, std::move(repairs));
    // Read now: it no longer stands unread above the changelog in use.
    std::erase_if(unreadChangeLogs_,
        [&fileName](const UnreadChangeLog& unread) { return unread.fileName == fileName; });
}

void Interface::LoadShowData()
{
    // Whatever reads the loaded show's folder from now on (the mixer, the output
    // paths, the score view) reads this one.
    directories.SetShowDirectory(showFolder);
}

std::vector<std::string> Interface::GetSongsWhoseTracksAllStartMuted()
{
    return {};
}

void Interface::UseChangeLog_(
    std::shared_ptr<CL::ChangeLog> changelog, std::string fileName, mivo_ext::queries::LoadRepairs repairs)
{
    auto editor = std::make_unique<CL::Editor>(changelog);
    for (const std::string& number : showData.GetSongNumbers()) {
        editor->SetSongGeometry(number, mivo_midi::SongGeometryOf(showData.GetSong(number)));
    }
    if (!showData.GetSongNumbers().empty()) {
        editor->SelectSongLogForEditing(
            transport_ ? GetCurrentSongNumber() : showData.GetSongNumbers().front());
    }
    mivo_ext::SetActiveChangeLog(editor->GetChangeLogShared());
    // The previous changelog goes only now: the player never saw a moment without one.
    std::unique_ptr<CL::Editor> previous = std::move(editor_);
    editor_ = std::move(editor);
    changelog_ = std::move(changelog);
    changelogFileName_ = std::move(fileName);
    repairs_ = std::move(repairs);
    keptEditsFileName_.clear();
}

void Interface::UnregisterActiveChangeLog_()
{
    if (!editor_) {
        return;
    }
    bool ours = false;
    try {
        mivo_ext::ActiveChangeLogShared active;
        ours = &active.Get() == editor_->GetChangeLogShared().get();
    } catch (const kit::RuntimeError&) {
        return; // none is active
    }
    // The next show's player may already have registered its own.
    if (ours) {
        mivo_ext::SetActiveChangeLog(nullptr);
    }
}

InterfacePlayerTransport& Interface::Transport()
{
    if (!transport_) {
        throw kit::RuntimeError("The player of the show is not ready.");
    }
    return *transport_;
}

ShowControl& Interface::GetShowControl()
{
    return GetPlayer().GetShowControl();
}

const mivo_midi::SongData& Interface::SongOrThrow(const std::string& songNumber) const
{
    const mivo_midi::SongData* song = showData.FindSong(songNumber);
    if (!song) {
        throw std::out_of_range("The show has no song \"" + songNumber + "\".");
    }
    return *song;
}

const mivo_midi::SongData& Interface::CurrentSong()
{
    return SongOrThrow(GetCurrentSongNumber());
}

void Interface::Shutdown()
{
    if (shutDown_.exchange(true)) {
        return;
    }
    // Remote commands reach the player from the input thread: that stops first.
    CloseMidiInput_();
    if (transport_) {
        transport_->Shutdown();
    }
}
