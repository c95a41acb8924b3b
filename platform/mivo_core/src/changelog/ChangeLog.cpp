/*
 * Holds a show's changelog: song logs by song number, the show's songs with their default attacca,
 * output paths, networks, version and modification time. It is read from a file by ChangeLogReader
 * and written through ChangeLogWriter into an atomic file write. A song's attacca comes from its
 * own log first, then from the show default.
 */
#include "mivo_core/CL/ChangeLog.h"

#include "ChangeLogReader.h"
#include "ChangeLogWriter.h"

#include <kit/AtomicFile.h>

#include <algorithm>

namespace CL {

ChangeLog::ChangeLog() = default;

// The key file path is not used; the reader's result is moved in.
ChangeLog::ChangeLog(const std::string& changelogPath, const std::string& /*keyFilePath*/)
    : ChangeLog(ChangeLogReader::ReadFile(changelogPath))
{
}

ChangeLog::ChangeLog(const ChangeLog&) = default;
ChangeLog& ChangeLog::operator=(const ChangeLog&) = default;
ChangeLog::ChangeLog(ChangeLog&&) noexcept = default;
ChangeLog& ChangeLog::operator=(ChangeLog&&) noexcept = default;
ChangeLog::~ChangeLog() = default;

const SongLog* ChangeLog::FindSongLog(const std::string& songNumber) const
{
    auto it = songLogs_.find(songNumber);
    return it == songLogs_.end() ? nullptr : &it->second;
}

SongLog* ChangeLog::FindSongLog(const std::string& songNumber)
{
    auto it = songLogs_.find(songNumber);
    return it == songLogs_.end() ? nullptr : &it->second;
}

SongLog& ChangeLog::GetOrAddSongLog(const std::string& songNumber)
{
    auto it = songLogs_.find(songNumber);
    if (it == songLogs_.end()) {
        // A missing song gets a new empty SongLog of that number; an existing one is returned as
        // it is.
        it = songLogs_.emplace(songNumber, SongLog(songNumber)).first;
    }
    return it->second;
}

void ChangeLog::SetShowSong(const std::string& songNumber, UInt8 defaultAttacca)
{
    showSongs_[songNumber] = defaultAttacca;
}

std::vector<std::string> ChangeLog::GetSongOrder() const
{
    std::vector<std::string> order;
    // The show's listed songs give the order when there are any; otherwise the songs with logs do,
    // in the containers' own order.
    if (!showSongs_.empty()) {
        for (const auto& [number, attacca] : showSongs_) {
            order.push_back(number);
        }
    } else {
        for (const auto& [number, songLog] : songLogs_) {
            order.push_back(number);
        }
    }
    return order;
}

UInt8 ChangeLog::GetAttacca(const std::string& songNumber) const
{
    // The song's own state wins, then the show default, then 0. With show default 1 and no state
    // in the song log, the result is 1.
    if (const SongLog* songLog = FindSongLog(songNumber); songLog && songLog->GetAttaccaState()) {
        return *songLog->GetAttaccaState();
    }
    auto it = showSongs_.find(songNumber);
    return it == showSongs_.end() ? 0 : it->second;
}

void ChangeLog::SetAttacca(const std::string& songNumber, UInt8 state)
{
    GetOrAddSongLog(songNumber).SetAttaccaState(state);
}

void ChangeLog::SetOutputPath(const OutputPath& path)
{
    // Only the id and name are kept; the third part is stored empty.
    outputPaths_[path.GetId()] = OutputPath(path.GetId(), path.GetName(), {});
}

bool ChangeLog::RemoveOutputPath(const std::string& id)
{
    return outputPaths_.erase(id) > 0;
}

void ChangeLog::WriteToFile(const std::string& path, const std::string& madeFrom) const
{
    kit::WriteFileAtomically(
        path, [this](const kit::ContentSink& sink) { ChangeLogWriter::Write(*this, sink); }, 0666, madeFrom);
}

bool operator==(const ChangeLog& a, const ChangeLog& b)
{
    if (a.version_ != b.version_ || a.modificationTime_ != b.modificationTime_ || a.networks_ != b.networks_
        || a.outputPaths_ != b.outputPaths_) {
        return false;
    }
    // Empty song logs are left out on both sides, so a changelog holding an empty song log equals
    // one without it. The rest must match one for one, in order.
    auto nonEmpty = [](const ChangeLog& changelog) {
        std::vector<const SongLog*> logs;
        for (const auto& [number, songLog] : changelog.songLogs_) {
            if (!songLog.IsEmpty()) {
                logs.push_back(&songLog);
            }
        }
        return logs;
    };
    auto logsA = nonEmpty(a);
    auto logsB = nonEmpty(b);
    return std::equal(logsA.begin(), logsA.end(), logsB.begin(), logsB.end(),
        [](const SongLog* x, const SongLog* y) { return *x == *y; });
}

} // namespace CL
