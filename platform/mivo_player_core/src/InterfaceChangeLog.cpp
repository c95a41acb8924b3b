#include <mivo_player_core/Interface.h>

#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/ChangeLogFileName.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_player_core/queries/LoadRepairs.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Changelog names come from the changelog window and from server downloads:
// only a plain file of the show folder is accepted.
bool IsBareChangeLogName(const std::string& name)
{
    const std::string extension = ".logdata";
    return name.size() > extension.size() && name.ends_with(extension) && name.front() != '.'
        && name.find('/') == std::string::npos && name.find('\\') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// "Unsaved edits <n>.kept", n from 1: no start takes it for a version.
const std::string kKeptEditsPrefix = "Unsaved edits ";
const std::string kKeptEditsExtension = ".kept";

// The number of a file of kept edits; 0 for any other name.
unsigned long KeptEditsNumber(const std::string& name)
{
    if (!name.starts_with(kKeptEditsPrefix) || !name.ends_with(kKeptEditsExtension)) {
        return 0;
    }
    const std::string digits = name.substr(
        kKeptEditsPrefix.size(), name.size() - kKeptEditsPrefix.size() - kKeptEditsExtension.size());
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() && digits.front() != '0' ? number : 0;
}

std::uint32_t NowSeconds()
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return static_cast<std::uint32_t>(std::clamp<long long>(seconds, 0, 0xffffffffLL));
}

std::uint16_t VersionPart(int value, const char* which)
{
    if (value < 0 || value > std::numeric_limits<std::uint16_t>::max()) {
        throw std::out_of_range(std::string("A changelog's ") + which
            + " version must lie from 0 to 65535, not " + std::to_string(value) + ".");
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

CL::Editor* Interface::GetChangeLogEditor()
{
    return editor_.get();
}

void Interface::LoadNewChangeLog()
{
    ReloadEdits_();
    if (!GetIsPlaying() && !IsShutDown()) {
        // What was filled ahead for the next start was built from the old edits.
        Seek(GetPlayer().GetGuiUpdate().GetTickIndex());
    }
    UpdateOnce();
}

std::string Interface::SaveChangelog(int major, int minor)
{
    const cmn::MIVOVersion version(VersionPart(major, "major"), VersionPart(minor, "minor"));
    RefuseSaveAboveUnread_();
    std::string fileName = editor_->SaveAs(showFolder, ChangeLogBaseName_(), version, MadeFrom_());
    changelogFileName_ = fileName;
    if (!keptEditsFileName_.empty()) {
        // Its edits are a version now; a file that stays is only offered again.
        std::error_code ignored;
        std::filesystem::remove(kit::path::Join(showFolder, keptEditsFileName_), ignored);
        keptEditsFileName_.clear();
    }
    return fileName;
}

std::string Interface::SaveChangelogCopy(const std::string& folder, int major, int minor)
{
    return SaveChangelogCopy(editor_->GetChangeLog(), folder, major, minor);
}

std::string Interface::SaveChangelogCopy(
    const CL::ChangeLog& edits, const std::string& folder, int major, int minor)
{
    const cmn::MIVOVersion version(VersionPart(major, "major"), VersionPart(minor, "minor"));
    RefuseSaveAboveUnread_();
    // An editor of its own over a copy: the version and time it sets are the copy's.
    CL::Editor copy(std::make_shared<CL::ChangeLog>(edits));
    return copy.SaveAs(folder, ChangeLogBaseName_(), version, MadeFrom_());
}

const Interface::UnreadChangeLog* Interface::VersionRefusingSaves() const
{
    // Newest first: the first one at or above the version in use is the one
    // the next start would open in place of a version saved now. A damaged
    // file is not waited for: it will not read at any start.
    const cmn::MIVOVersion inUse = editor_->GetVersion();
    const auto above = std::find_if(
        unreadChangeLogs_.begin(), unreadChangeLogs_.end(), [&inUse](const UnreadChangeLog& unread) {
            return !unread.damaged && unread.version >= cmn::FileVersion(inUse.GetMajor(), inUse.GetMinor());
        });
    return above == unreadChangeLogs_.end() ? nullptr : &*above;
}

void Interface::RefuseSaveAboveUnread_()
{
    const UnreadChangeLog* const above = VersionRefusingSaves();
    if (above == nullptr) {
        return;
    }
    const std::string version = above->version.GetAsString();
    std::string text = "The edits were not saved as a new version: version " + version
        + " could not be read when the show opened, and a version saved after it would open in its "
          "place at every later start, without its edits. "
        + above->reason + "\n\n";
    try {
        const std::string kept = KeepEdits_(kit::path::Join(showFolder, above->fileName));
        text += "This session's edits are kept in \"" + kept
            + "\" in the show folder instead. The next start opens version " + version
            + " once it can be read, and View Past Logs lists the kept edits as \"Unsaved "
            + std::to_string(KeptEditsNumber(kept)) + "\".";
    } catch (const std::exception& e) {
        text += std::string("This session's edits could not be kept in a file either: ") + e.what()
            + " They stay in this window until it closes.";
    }
    throw SaveRefusedError(text);
}

std::string Interface::KeepEdits_(const std::string& unreadPath)
{
    std::string name = keptEditsFileName_;
    if (name.empty()) {
        // A file of its own: edits kept by an earlier session stay as they are.
        unsigned long next = 1;
        for (const std::string& kept : GetKeptEditsFiles()) {
            next = std::max(next, KeptEditsNumber(kept) + 1);
        }
        name = kKeptEditsPrefix + std::to_string(next) + kKeptEditsExtension;
    }
    CL::ChangeLog kept = editor_->GetChangeLog();
    kept.SetModificationTime(NowSeconds());
    // As private as the team's versions: the one in use, else the one unread.
    const std::string madeFrom = MadeFrom_();
    kept.WriteToFile(kit::path::Join(showFolder, name), madeFrom.empty() ? unreadPath : madeFrom);
    keptEditsFileName_ = name;
    keptEdits_ = std::make_shared<const CL::ChangeLog>(std::move(kept));
    return name;
}

std::string Interface::MadeFrom_() const
{
    return changelogFileName_.empty() ? std::string() : kit::path::Join(showFolder, changelogFileName_);
}

bool Interface::IsKeptEditsFileName(const std::string& fileName)
{
    return KeptEditsNumber(fileName) != 0;
}

bool Interface::KeptEditsFileHoldsEdits() const
{
    if (keptEditsFileName_.empty() || !keptEdits_ || !editor_) {
        return false;
    }
    // The time a file was written is no edit.
    CL::ChangeLog kept = *keptEdits_;
    kept.SetModificationTime(editor_->GetChangeLog().GetModificationTime());
    return kept == editor_->GetChangeLog();
}

std::vector<std::string> Interface::GetKeptEditsFiles() const
{
    std::vector<std::pair<unsigned long, std::string>> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(showFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (const unsigned long number = KeptEditsNumber(name);
            number != 0 && it->is_regular_file(typeError)) {
            files.emplace_back(number, name);
        }
    }
    std::sort(files.begin(), files.end(), std::greater<>());
    std::vector<std::string> names;
    for (auto& [number, name] : files) {
        names.push_back(std::move(name));
    }
    return names;
}

void Interface::OpenKeptEdits(const std::string& fileName)
{
    if (!IsKeptEditsFileName(fileName)) {
        throw std::invalid_argument("\"" + fileName + "\" is not a file of kept edits of the show.");
    }
    const std::string keyFile = kit::path::Join(showFolder, showData.GetInfo().keyFile);
    auto changelog = std::make_shared<CL::ChangeLog>(kit::path::Join(showFolder, fileName), keyFile);
    // On top of the version in use: the next save follows it.
    changelog->SetVersion(editor_->GetVersion());
    mivo_ext::queries::LoadRepairs repairs = mivo_ext::queries::RepairChangeLogOnLoad(*changelog, showData);
    UseChangeLog_(std::move(changelog), changelogFileName_, std::move(repairs));
    keptEditsFileName_ = fileName;
    keptEdits_ = std::make_shared<const CL::ChangeLog>(editor_->GetChangeLog());
    if (transport_ && !IsShutDown()) {
        LoadNewChangeLog();
    }
}

std::string Interface::ChangeLogBaseName_() const
{
    return changelogFileName_.empty() ? NewChangeLogBaseName_() : CL::ChangeLogBaseName(changelogFileName_);
}

std::string Interface::NewChangeLogBaseName_() const
{
    // The show's name is outside text: keep it to one plain file-name part.
    std::string name;
    for (char c : showData.GetInfo().showName) {
        const bool unsafe = c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        name.push_back(unsafe ? '_' : c);
    }
    const auto first = name.find_first_not_of(". ");
    if (first == std::string::npos) {
        return "Changelog";
    }
    return name.substr(first);
}

std::string Interface::GetChangelogFilename()
{
    return changelogFileName_;
}

void Interface::SetChangelogFilename(const std::string& fileName)
{
    if (!IsBareChangeLogName(fileName)) {
        throw std::invalid_argument("\"" + fileName + "\" is not the name of a changelog file of the show.");
    }
    OpenChangeLog_(fileName);
    if (transport_ && !IsShutDown()) {
        LoadNewChangeLog();
    }
}

std::string Interface::GetLogVersion()
{
    return editor_->GetVersion().GetAsString();
}

UInt8 Interface::GetAttacca(const std::string& songNumber)
{
    SongOrThrow(songNumber);
    return editor_->GetAttacca(songNumber);
}

void Interface::SetAttacca(const std::string& songNumber, UInt8 state)
{
    SongOrThrow(songNumber);
    editor_->SetAttacca(songNumber, state);
    // Whether the loaded song runs on into the next is read with its edits.
    if (transport_ && !IsShutDown() && songNumber == GetCurrentSongNumber()) {
        ReloadEdits_();
    }
}

void Interface::ReloadEdits_()
{
    // Through the player, which drops what its output prepared with the old edits.
    if (transport_) {
        transport_->ReloadChangeLog();
    } else {
        GetShowControl().NotifyNewChangeLog();
    }
}

const CL::SongLog& Interface::GetSongLog()
{
    const CL::SongLog* log = editor_->GetChangeLog().FindSongLog(GetCurrentSongNumber());
    return log ? *log : emptySongLog_;
}

void Interface::UpdateOnce()
{
    GetPlayer().ShowPositionOnGui();
}
