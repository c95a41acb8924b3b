#include "mivo_midi_app_core/Mixer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/Path.h>
#include <kit/SentenceNumbers.h>
#include <kit/WholeFile.h>
#include <mivo_core/Directories.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/EngineError.h>

#include "mivo_midi_app_core/MixerInvalidFileError.h"
#include "mivo_midi_app_core/MixerIoError.h"

namespace {

constexpr const char* kUnableToRead = "Unable to read from mixer settings file.";
constexpr const char* kReadFailed = "Error occurred while reading mixer settings from file.";
constexpr const char* kUnableToWrite = "Unable to write to mixer settings file.";
constexpr const char* kWriteFailed = "Error occurred while writing mixer settings to file.";
// Far beyond the settings of any show (a few kilobytes); read whole, the file
// must not be able to take all memory.
constexpr std::size_t kMaxFileBytes = std::size_t { 64 } << 20;

// "<file>.<date>_<time>.bad" (local time), with "-2", "-3", ... where a file
// of that name is there already: every damaged file keeps a name of its own.
std::string SetAsideName(const std::string& path, int attempt)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
    std::string name = path + "." + stamp;
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return name + Mixer::kSetAsideSuffix;
}

// Renames without ever replacing a file that is there; false with errno set.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a check first, which only another process
    // setting a file aside in the very same second could outrun.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

Mixer::Mixer()
    : showFolder_(directories.GetShowDirectory())
{
}

Mixer::~Mixer()
{
    // Subclasses remove their callbacks first; this covers one that forgot.
    RemoveCallbacks_();
}

std::string Mixer::GetMixerFileName() const
{
    return kit::path::Join(showFolder_, kFileName);
}

std::string Mixer::ReadFile_() const
{
    // Without a show folder the name would resolve against the working folder.
    if (showFolder_.empty()) {
        throw MixerIoError(kUnableToRead);
    }
    try {
        return kit::ReadWholeFile(GetMixerFileName(), kMaxFileBytes, "The mixer settings file");
    } catch (const kit::ReadError& error) {
        if (error.Error() == ENOENT) {
            throw MixerIoError(kUnableToRead);
        }
        throw;
    } catch (const kit::IoError& error) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(GetMixerFileName(), ec)) {
            throw MixerInvalidFileError(error.what()); // too large to be ours
        }
        throw MixerIoError(kUnableToRead);
    }
}

void Mixer::LoadFromBytes_(std::string bytes)
{
    std::istringstream in(std::move(bytes), std::ios::in | std::ios::binary);
    std::lock_guard lock(mutex_);
    try {
        LoadFromStream(in);
    } catch (const std::ios_base::failure&) {
        throw MixerIoError(kReadFailed);
    }
    changesInFile_ = changes_;
}

void Mixer::LoadFromFile()
{
    std::string bytes;
    try {
        bytes = ReadFile_();
    } catch (const kit::ReadError& error) {
        throw MixerIoError(error.what());
    }
    LoadFromBytes_(std::move(bytes));
}

void Mixer::SaveToFile()
{
    if (showFolder_.empty()) {
        throw MixerIoError(kUnableToWrite);
    }
    std::lock_guard<std::mutex> saving(saveMutex_);
    // The whole file is built in memory first, so a text too long for the
    // format fails before anything on disk is touched.
    std::ostringstream buffer(std::ios::out | std::ios::binary);
    std::uint64_t written = 0;
    {
        std::lock_guard lock(mutex_);
        if (fileUnread_) {
            return;
        }
        written = changes_;
        try {
            WriteToStream(buffer);
        } catch (const std::ios_base::failure&) {
            throw MixerIoError(kWriteFailed);
        }
    }
    try {
        kit::WriteFileAtomically(GetMixerFileName(), buffer.view());
    } catch (const kit::IoError& error) {
        throw MixerIoError(std::string(kUnableToWrite) + " " + error.what());
    }
    std::lock_guard lock(mutex_);
    changesInFile_ = written;
}

bool Mixer::HasUnsavedChanges() const
{
    std::lock_guard lock(mutex_);
    return !fileUnread_ && changes_ != changesInFile_;
}

void Mixer::MarkChanged_()
{
    ++changes_;
}

bool Mixer::LoadFromFileOrSetAside_()
{
    try {
        LoadFromBytes_(ReadFile_());
        return true;
    } catch (const kit::ReadError& error) {
        KeepUnreadFile_(error.what());
    } catch (const MixerInvalidFileError& error) {
        SetAside_(std::string("The mixer settings file holds what this program cannot use: ") + error.what());
    } catch (const MixerIoError& error) {
        SetAside_(WhyUnreadable_(error));
    }
    return false;
}

void Mixer::KeepUnreadFile_(const std::string& why)
{
    {
        std::lock_guard lock(mutex_);
        fileUnread_ = true;
    }
    ReportNotRead_(why
        + " It is left in the show folder as it is, to be read again at the next start; until then the mixer "
          "plays with default settings, and changes made to it will not be saved.");
}

std::string Mixer::WhyUnreadable_(const MixerIoError& error) const
{
    const std::string path = GetMixerFileName();
    std::error_code ec;
    if (error.what() == std::string_view(kReadFailed)) {
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && size == 0) {
            return "The mixer settings file is empty.";
        }
        if (!ec) {
            return "The mixer settings file ends after "
                + kit::sentence_numbers::Whole(static_cast<long long>(size))
                + " bytes, before the settings it announces.";
        }
    }
    if (std::filesystem::is_directory(path, ec)) {
        return "The mixer settings file is a folder.";
    }
    return std::string("The mixer settings file cannot be read: ") + error.what();
}

void Mixer::SetAside_(const std::string& why)
{
    if (showFolder_.empty()) {
        return;
    }
    const std::string path = GetMixerFileName();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return;
    }
    // Kept under a name of its own: an earlier damaged file kept aside may be
    // the one the team still wants back.
    std::string aside;
    int error = EEXIST;
    for (int attempt = 1; attempt <= 100 && error == EEXIST; ++attempt) {
        aside = SetAsideName(path, attempt);
        error = RenameWithoutReplacing(path, aside) ? 0 : errno;
    }
    const std::string asideName = std::filesystem::path(aside).filename().string();
    if (error != 0) {
        ReportNotRead_(why + " It could not be kept aside as \"" + asideName + "\": " + std::strerror(error)
            + "; the next save replaces it.");
    } else {
        ReportNotRead_(why + " Kept it as \"" + asideName
            + "\" in the show folder; the mixer starts with default settings.");
    }
}

void Mixer::ReportNotRead_(const std::string& text)
{
    NotifyMixerSettingsNotRead(text);
}

void Mixer::ReportNotSaved_(const std::string& text)
{
    NotifyMixerSettingsNotSaved(text);
}

void Mixer::RegisterSongLoadedCallback_()
{
    AddCallback_(notify::names::songLoaded, [this](void*) { OnSongLoaded(); });
}

void Mixer::AddCallback_(std::string_view name, notify::CallbackDispatcher::Callback callback)
{
    notify::callbackDispatcher.AddCallback(this, name, std::move(callback));
}

void Mixer::RemoveCallbacks_()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}
