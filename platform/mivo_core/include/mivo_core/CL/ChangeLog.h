#pragma once

#include <kit/NumericStringCompare.h>
#include <kit/Types.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/OutputPath.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/cmn/MIVOVersion.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace CL {

// A show's changelog: its version and modification time, the OSC destinations,
// the output paths and one SongLog per song. Read from and written to a
// "*.logdata" file (docs/changelog-format.md). Copies are deep.
//
// Changes go through CL::Editor, which checks them and keeps the undo history;
// the setters here are the building blocks it and the file reader use.
class ChangeLog {
public:
    // The data-format version this program writes. A file of a newer one opens
    // read-only.
    static constexpr int kDataFormatVersion = 1;

    // An empty changelog: version 0.0, modification time 0, writable.
    ChangeLog();
    // Reads a changelog file. Throws kit::IoError when the file cannot be opened
    // or read, and CL::ChangeLogVersionError when its content cannot be
    // understood. The key file path is accepted for the show package's sake;
    // changelog files are not enciphered, so it is not read.
    ChangeLog(const std::string& changelogPath, const std::string& keyFilePath);
    ChangeLog(const ChangeLog&);
    ChangeLog& operator=(const ChangeLog&);
    ChangeLog(ChangeLog&&) noexcept;
    ChangeLog& operator=(ChangeLog&&) noexcept;
    ~ChangeLog();

    const cmn::MIVOVersion& GetVersion() const { return version_; }
    void SetVersion(const cmn::MIVOVersion& version) { version_ = version; }
    // Seconds since 1970-01-01 UTC.
    std::uint32_t GetModificationTime() const { return modificationTime_; }
    void SetModificationTime(std::uint32_t seconds) { modificationTime_ = seconds; }

    // The data-format version of the file this was read from (ours for a new one).
    int GetDataFormatVersion() const { return dataFormatVersion_; }
    // Read from a file of a newer data format: this program may play it but must
    // not change or save it, or it would drop what it does not understand.
    bool IsReadOnly() const { return dataFormatVersion_ > kDataFormatVersion; }

    using SongLogMap = std::map<std::string, SongLog, kit::NumericStringCompare>;
    const SongLogMap& GetSongLogs() const { return songLogs_; }
    const SongLog* FindSongLog(const std::string& songNumber) const;
    SongLog* FindSongLog(const std::string& songNumber);
    SongLog& GetOrAddSongLog(const std::string& songNumber);

    // The songs of the show as the player knows them, with the show data's
    // attacca state of each. Not part of the file: the player registers them after
    // opening. When none are registered the song logs stand for the show's songs.
    void SetShowSong(const std::string& songNumber, UInt8 defaultAttacca);
    // The show's songs in song-number order (see SetShowSong).
    std::vector<std::string> GetSongOrder() const;
    // The attacca state of a song: the changelog's own, else the show data's,
    // else 0.
    UInt8 GetAttacca(const std::string& songNumber) const;
    void SetAttacca(const std::string& songNumber, UInt8 state);

    const NetworkPathVectorT& GetNetworks() const { return networks_; }
    void SetNetworks(NetworkPathVectorT networks) { networks_ = std::move(networks); }

    // By id. Only id and name are kept (the devices belong to the machine).
    const std::map<std::string, OutputPath>& GetOutputPaths() const { return outputPaths_; }
    void SetOutputPath(const OutputPath& path);
    bool RemoveOutputPath(const std::string& id);

    // Writes the changelog to a temporary file in the target's folder and renames
    // it into place, so the previous file stays whole when anything fails. Throws
    // kit::IoError with a sentence on failure. A new file takes the mode and
    // group of `madeFrom` where given (the version it was made from), as a
    // replaced file keeps its own (kit::WriteFileAtomically).
    void WriteToFile(const std::string& path, const std::string& madeFrom = {}) const;

    // Equal content: version, modification time, destinations, output paths and
    // the song logs that hold anything. Registered show songs and the data-format
    // version of the source file do not count.
    friend bool operator==(const ChangeLog& a, const ChangeLog& b);

private:
    friend class ChangeLogReader;

    cmn::MIVOVersion version_;
    std::uint32_t modificationTime_ = 0;
    int dataFormatVersion_ = kDataFormatVersion;
    NetworkPathVectorT networks_;
    std::map<std::string, OutputPath> outputPaths_;
    SongLogMap songLogs_;
    std::map<std::string, UInt8, kit::NumericStringCompare> showSongs_;
};

bool operator==(const ChangeLog& a, const ChangeLog& b);

} // namespace CL
