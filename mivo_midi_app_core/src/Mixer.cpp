#include "mivo_midi_app_core/Mixer.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <kit/Path.h>
#include <mivo_core/Directories.h>
#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>
#include <mivo_player_core/EngineError.h>

#include "mivo_midi_app_core/MixerIoError.h"

namespace {

constexpr const char* kUnableToRead = "Unable to read from mixer settings file.";
constexpr const char* kReadFailed = "Error occurred while reading mixer settings from file.";
constexpr const char* kUnableToWrite = "Unable to write to mixer settings file.";
constexpr const char* kWriteFailed = "Error occurred while writing mixer settings to file.";

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Temporary file in the same folder, flushed to disk, then renamed over the
// target: readers see either the old file or the whole new one.
void ReplaceFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + Mixer::kTemporarySuffix;
    // A leftover of an interrupted save is replaced; a fresh file is never
    // written through a link someone left in its place.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw MixerIoError(kUnableToWrite);
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        throw MixerIoError(kWriteFailed);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw MixerIoError(kUnableToWrite);
    }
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

void Mixer::LoadFromFile()
{
    // Without a show folder the name would resolve against the working folder.
    if (showFolder_.empty()) {
        throw MixerIoError(kUnableToRead);
    }
    std::ifstream in(GetMixerFileName(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        throw MixerIoError(kUnableToRead);
    }
    std::lock_guard lock(mutex_);
    try {
        LoadFromStream(in);
    } catch (const std::ios_base::failure&) {
        throw MixerIoError(kReadFailed);
    }
    changesInFile_ = changes_;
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
        written = changes_;
        try {
            WriteToStream(buffer);
        } catch (const std::ios_base::failure&) {
            throw MixerIoError(kWriteFailed);
        }
    }
    ReplaceFile(GetMixerFileName(), buffer.str());
    std::lock_guard lock(mutex_);
    changesInFile_ = written;
}

bool Mixer::HasUnsavedChanges() const
{
    std::lock_guard lock(mutex_);
    return changes_ != changesInFile_;
}

void Mixer::MarkChanged_()
{
    ++changes_;
}

bool Mixer::LoadFromFileOrSetAside_()
{
    try {
        LoadFromFile();
        return true;
    } catch (const MixerIoError& error) {
        SetAside_(error.what());
        return false;
    }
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
    const std::string aside = path + kSetAsideSuffix;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        ReportTrouble_(why + " Could not keep it as " + aside + ": " + ec.message());
    } else {
        ReportTrouble_(why + " Kept it as " + aside + "; the mixer starts with default settings.");
    }
}

void Mixer::ReportTrouble_(const std::string& text)
{
    if (notify::callbackDispatcher.CallbackCount(notify::names::engineError) == 0) {
        std::cerr << "mixersettings: " << text << '\n';
        return;
    }
    NotifyEngineError(text);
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
