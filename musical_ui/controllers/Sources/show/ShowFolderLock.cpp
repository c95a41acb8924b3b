#include "ShowFolderLock.h"

#include <QFile>
#include <QLockFile>

#include <iostream>

namespace mivo {

namespace {

std::string UserText(const QString& showName, const QString& programName)
{
    const QString show = showName.isEmpty() ? QStringLiteral("This show")
                                            : QStringLiteral("The show \u201C%1\u201D").arg(showName);
    return (show
        + QStringLiteral(" is already open in another window of %1. Please go on in that window: this one "
                         "closes and leaves the show as it is.")
              .arg(programName))
        .toStdString();
}

} // namespace

ShowOpenElsewhereError::ShowOpenElsewhereError(const QString& showName, const QString& programName)
    : std::runtime_error(UserText(showName, programName))
{
}

std::filesystem::path ShowFolderLock::LockFileOf(const std::filesystem::path& showFolder)
{
    const std::filesystem::path folder = showFolder.has_filename() ? showFolder : showFolder.parent_path();
    return folder.parent_path() / (folder.filename().string() + ".lock");
}

ShowFolderLock::ShowFolderLock(
    const std::filesystem::path& folder, const QString& showName, const QString& programName)
    : showFolder(folder)
    , lockFile(std::make_unique<QLockFile>(QFile::decodeName(LockFileOf(folder).string().c_str())))
{
    // A running copy holds a system lock on its lock file, which Qt must win
    // before it removes a stale one: however old, a live copy's lock stays. The
    // age only matters for a lock file whose contents do not read (left empty
    // by a crash while it was written): past a second it is no claim in the
    // making, so a restart right after the crash takes it over rather than
    // saying for half a minute that the show is open elsewhere.
    lockFile->setStaleLockTime(kUnreadableLockAgeMs);
    if (lockFile->tryLock(0)) {
        return;
    }
    if (lockFile->error() == QLockFile::LockFailedError) {
        throw ShowOpenElsewhereError(showName, programName);
    }
    std::cerr << "The show folder could not be claimed for this window (" << LockFileOf(folder).string()
              << "); it opens without.\n";
    lockFile.reset();
}

ShowFolderLock::~ShowFolderLock() = default;

bool ShowFolderLock::Claims(const std::filesystem::path& folder) const
{
    return LockFileOf(showFolder.lexically_normal()) == LockFileOf(folder.lexically_normal());
}

} // namespace mivo
