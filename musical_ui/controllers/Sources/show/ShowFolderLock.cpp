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
    // A copy that has run for hours still holds its system lock on the file, so
    // the age at which Qt calls a lock stale only lets a dead copy's lock (or
    // one left empty by a crash while it was written) be taken over.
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

} // namespace mivo
