#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace kit {

// Takes a file's content piece by piece.
using ContentSink = std::function<void(std::string_view)>;

// Every file the program writes is replaced through here, so that a reader (or
// the next start after a power cut) sees either the old file or the whole new
// one, and two writers of one file (two processes on one show folder) never
// fail or spoil each other: the last rename wins with a complete file.
//
// Writes what `produce` hands its sink to a new temporary file of a name of its
// own beside `path` (".<name>.tmp-XXXXXX", with as much of a long name as fits
// in a file name's 255 bytes), flushes it to disk, renames it over
// `path` and flushes the folder, so the rename itself survives a power cut. An
// exception out of `produce` leaves `path` as it was. Either the whole new
// content is in place afterwards or `path` is as it was; the temporary file
// never stays behind. Throws kit::IoError with a sentence that names the file
// and its folder. Stale temporary files of `path` go first.
//
// A new file gets `mode` less the user's umask (as open(2) gives it; 0666 is
// what any file of the user gets). A file that replaces one keeps the replaced
// file's mode, and its group where the user may give it, so a team's shared
// 0660 file stays 0660; but whom `mode` gives nothing (group, others) it never
// gives anything. Both hold from the temporary file's creation on, before its
// first byte: a private file (0600, asked or made so by the user) is never
// readable by others while its next save is written. A new file made from
// another (`madeFrom`: a new version of a changelog, made from the version in
// use) takes that file's mode and group in the same way, as if it replaced it.
//
// Where the file system gives no locks (flock answers ENOLCK, EOPNOTSUPP,
// ENOSYS: NFS without its lock daemon), the file is saved without one.
void WriteFileAtomically(const std::string& path, const std::function<void(const ContentSink&)>& produce,
    mode_t mode = 0666, const std::string& madeFrom = {});
// The same for content that is all at hand.
void WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode = 0666);

// WriteFileAtomically in two steps, for several files that are to change
// together or not at all: the content is written to its temporary file at once
// (held open and locked, so no clean-up takes it for a leftover), and put in
// place only by Commit. Destroyed uncommitted, the temporary file goes and
// `path` stays as it was. Each one holds a file descriptor until it is
// committed or destroyed.
class StagedFile {
public:
    // Writes what `produce` hands its sink; throws as WriteFileAtomically does.
    StagedFile(const std::string& path, const std::function<void(const ContentSink&)>& produce,
        mode_t mode = 0666, const std::string& madeFrom = {});
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Flushes the file to disk and renames it over `path` (it has a replaced
    // file's mode and group from its first byte, as WriteFileAtomically gives
    // them). Throws kit::IoError; the file is then gone and `path` as it was.
    // Once only.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    void Discard() noexcept;

    std::string path_;
    std::string tempName_;
    int fd_ = -1;
};

// Flushes the folder that holds `path` to disk, so that a file renamed into it
// (created, replaced) stays there after a power cut. For files another library
// replaces atomically on its own (QSettings), after it has done so. Failures
// are ignored: the file itself is complete either way.
void SyncFolderOf(const std::string& path);

// Removes the temporary files that saves of `path` killed midway (power cut,
// kill -9) left beside it: only names of our own pattern for this very file, and
// only those no save is writing (a save holds a lock on its temporary file for as
// long as it writes). Where the file system gives no locks, a live save cannot
// be told from a killed one: there only a file untouched for an hour goes.
// Failures are ignored: the next save tries again.
void RemoveStaleTemporaryFiles(const std::string& path);
// The same for the temporary files of every file in `folder` (not in its
// subfolders): for a folder whose files may never be saved again.
void RemoveStaleTemporaryFilesIn(const std::string& folder);

} // namespace kit
