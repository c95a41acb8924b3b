#include <mivo_player_core/Interface.h>

#include <mivo_player_core/InterfacePlayerTransport.h>
#include <mivo_player_core/Player.h>
#include <mivo_player_core/ShowControl.h>
#include <mivo_player_core/gui/GuiUpdate.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <mivo_core/CL/ChangeLogFileName.h>
#include <mivo_core/CL/Editor.h>

#include <limits>
#include <memory>
#include <stdexcept>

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
    std::string fileName = editor_->SaveAs(showFolder, ChangeLogBaseName_(), version);
    changelogFileName_ = fileName;
    return fileName;
}

std::string Interface::SaveChangelogCopy(const std::string& folder, int major, int minor) const
{
    return SaveChangelogCopy(editor_->GetChangeLog(), folder, major, minor);
}

std::string Interface::SaveChangelogCopy(
    const CL::ChangeLog& edits, const std::string& folder, int major, int minor) const
{
    const cmn::MIVOVersion version(VersionPart(major, "major"), VersionPart(minor, "minor"));
    // An editor of its own over a copy: the version and time it sets are the copy's.
    CL::Editor copy(std::make_shared<CL::ChangeLog>(edits));
    return copy.SaveAs(folder, ChangeLogBaseName_(), version);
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
