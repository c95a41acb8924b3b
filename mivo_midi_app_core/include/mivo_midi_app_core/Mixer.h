#pragma once

#include <cstdint>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include <mivo_core/notify/CallbackDispatcher.h>

#include "mivo_midi_app_core/mivo_midi_app_core_export.h"

class MixerIoError;

// Base of the per-show track mixer: the lock, the settings file of the show
// folder and the song-loaded hook.
//
// The show folder is taken from `directories` when the mixer is created and
// kept: a mixer that outlives its show must never write into the next show.
//
// Subclasses register their bus callbacks (AddCallback_) as the last step of
// their constructor and call RemoveCallbacks_ as the first step of their
// destructor, so no callback ever reaches a half-built or half-destroyed mixer.
class MIVO_MIDI_APP_CORE_EXPORT Mixer {
public:
    static constexpr const char* kFileName = "mixersettings";
    static constexpr const char* kSetAsideSuffix = ".bad";

    Mixer();
    virtual ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    virtual void ResetToDefaultSettings() = 0;

    // Throws MixerIoError (MixerInvalidFileError for content that is not ours).
    void LoadFromFile();
    // Replaces the whole file atomically (kit::WriteFileAtomically), so a failed
    // save leaves the previous file as it was, and a save of another process on
    // the same show folder never fails this one. Throws
    // MixerIoError, or std::length_error (before anything is written) for a
    // text too long for the file. Writes nothing while the file could not be
    // read (see LoadFromFileOrSetAside_): the team's settings in it stay.
    void SaveToFile();
    // A setting changed since the file was last read or written: a save now
    // would change it. Never while no save may write the file.
    bool HasUnsavedChanges() const;

    const std::string& GetShowFolder() const { return showFolder_; }

protected:
    virtual void LoadFromStream(std::istream& in) = 0;
    virtual void WriteToStream(std::ostream& out) = 0;
    virtual void OnSongLoaded() = 0;

    std::string GetMixerFileName() const;

    // LoadFromFile; on failure a file that is there and damaged or not ours is
    // moved aside (see SetAside_) and the user is told what was wrong with it.
    // A file the system fails to read (a failing disk, a share that dropped) is
    // no such file: it stays where and as it is and is never written over in
    // this session, and the user is told so with the system's reason. Returns
    // whether the file was loaded.
    bool LoadFromFileOrSetAside_();
    // Moves the settings file, where there is one, aside (the next save would
    // overwrite it) as "mixersettings.<date>_<time>.bad", a name of its own that
    // no earlier damaged file has, and tells the user `why` and where it went.
    void SetAside_(const std::string& why);
    // Trouble with the settings file the user should hear of, a file not read
    // or settings not saved: a notification of its own where anyone listens
    // (the main window shows it), else one line "mixersettings: <text>" on
    // standard error.
    static void ReportNotRead_(const std::string& text);
    static void ReportNotSaved_(const std::string& text);
    // What was wrong with a settings file that could not be read, in a sentence.
    std::string WhyUnreadable_(const MixerIoError& error) const;

    // A setting was stored (the caller holds the lock): see HasUnsavedChanges.
    void MarkChanged_();

    // Bus callbacks are registered for this object and all removed together.
    void RegisterSongLoadedCallback_();
    void AddCallback_(std::string_view name, notify::CallbackDispatcher::Callback callback);
    void RemoveCallbacks_();

    mutable std::recursive_mutex mutex_;

private:
    // The file's bytes. Throws kit::ReadError for a read the system failed,
    // MixerIoError for no file or no regular file, MixerInvalidFileError for
    // one larger than any settings.
    std::string ReadFile_() const;
    void LoadFromBytes_(std::string bytes);
    // The file could not be read: see LoadFromFileOrSetAside_.
    void KeepUnreadFile_(const std::string& why);

    const std::string showFolder_;
    // Saves come from the GUI thread and from bus callbacks on player threads:
    // one at a time, taken before the mixer's lock, so the later save writes the
    // later state.
    std::mutex saveMutex_;
    // Settings stored so far, and how many of them the file holds (under the
    // mixer's lock).
    std::uint64_t changes_ = 0;
    std::uint64_t changesInFile_ = 0;
    // The file could not be read at the load: no save may write it (under the
    // mixer's lock).
    bool fileUnread_ = false;
};
