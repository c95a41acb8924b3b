#include "InstalledShow.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/FileLock.h>
#include <kit/FolderCopy.h>
#include <kit/RunningProgram.h>
#include <kit/WholeFile.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MIVO_BUILD_DEMO_SHOW_DIR
#define MIVO_BUILD_DEMO_SHOW_DIR ""
#endif

namespace mivo {

namespace fs = std::filesystem;

namespace {

// The file is a few bytes; anything larger is not ours.
constexpr std::size_t kMaxCurrentShowFileSize = 64 * 1024;
// Where the file system gives no locks, a copy's unfinished folder is left
// alone for this long after anything was written in it: a copy on another
// machine writes in its folder far more often while it installs.
constexpr std::chrono::seconds kUnlockedPartialQuietTime { 120 };
// A copy's folder holds a show: one holding more is none of ours.
constexpr int kMaxPartialFolderEntries = 10000;

} // namespace

// Held while a show is being installed into the data folder, so that copies
// started together install it once: the others wait, then find it installed.
// The system lets it go when its holder dies, however it dies. Where the file
// system has no locks the install goes on without.
class InstalledShow::InstallLock {
public:
    enum class Wait { UntilFree, No };

    // With Wait::No it is taken only where nobody holds it, and a data folder
    // that cannot hold the lock's file is no error.
    explicit InstallLock(const fs::path& dataFolder, Wait wait = Wait::UntilFree)
    {
        std::error_code ec;
        fs::create_directories(dataFolder, ec);
        const fs::path path = dataFolder / kInstallLockFileName;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && wait == Wait::UntilFree) {
            throw kit::IoError("The data folder " + dataFolder.string()
                + " could not be claimed to install a show: " + std::strerror(errno) + ".");
        }
        answer = fd < 0 ? kit::FileLock::Failed
                        : kit::LockFile(fd, wait == Wait::UntilFree ? LOCK_EX : LOCK_EX | LOCK_NB);
    }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    ~InstallLock()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // Not Locked where the file system has no locks (another copy may be
    // installing too), or, not waiting, where another copy is installing now.
    kit::FileLock Answer() const { return answer; }

private:
    int fd = -1;
    kit::FileLock answer = kit::FileLock::Failed;
};

namespace {

// Each copy of the program installs into a folder of its own,
// "demo_show.partial-<process id>-<n>", renamed into place once whole.
std::string PartialPrefix()
{
    return std::string(InstalledShow::kDemoShowFolderName) + ".partial-";
}

// The process id in the name of a copy's own folder; 0 for any other name.
long long PartialFolderProcess(const std::string& name)
{
    const std::string prefix = PartialPrefix();
    const auto digits = [&name](std::size_t from, std::size_t to) {
        return to > from && to - from <= 10
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                name.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || !digits(prefix.size(), dash) || !digits(dash + 1, name.size())) {
        return 0;
    }
    return std::stoll(name.substr(prefix.size(), dash - prefix.size()));
}

// Whether nothing in `folder` (itself included) has been written for `quiet`.
bool QuietFor(const fs::path& folder, std::chrono::seconds quiet)
{
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    const auto quietOne = [&](const fs::path& path) {
        const auto written = fs::last_write_time(path, ec);
        return !ec && now - written >= quiet;
    };
    int entries = 0;
    bool allQuiet = quietOne(folder);
    for (fs::recursive_directory_iterator it(folder, ec), end; allQuiet && !ec && it != end;
         it.increment(ec)) {
        allQuiet = ++entries <= kMaxPartialFolderEntries && quietOne(it->path());
    }
    return allQuiet && !ec;
}

// Copies killed while installing left their own folders behind. Under the
// install lock no other copy is installing, and all of them go. Where the file
// system gives no locks, those of copies that are gone go: their process is
// no copy of this program, and nothing has been written in them for a while (a
// copy on another machine that shares the folder may be installing).
void RemoveUnfinishedCopies(const fs::path& dataFolder, kit::FileLock lock)
{
    if (lock != kit::FileLock::Locked && lock != kit::FileLock::NoLocks) {
        return;
    }
    const std::string program = kit::ProgramName();
    std::error_code ec;
    fs::directory_iterator it(dataFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const long long process = PartialFolderProcess(it->path().filename().string());
        std::error_code ignored;
        if (process == 0 || it->is_symlink(ignored) || !it->is_directory(ignored)) {
            continue;
        }
        bool gone = lock == kit::FileLock::Locked;
        if (!gone) {
            // This process installs nothing yet: a folder of its id is one of a
            // copy that had the id before it.
            const kit::RunningProgram running
                = process == ::getpid() ? kit::RunningProgram::None : kit::ProgramRunningAs(process, program);
            gone = (running == kit::RunningProgram::None
                       || (running == kit::RunningProgram::Another && !program.empty()))
                && QuietFor(it->path(), kUnlockedPartialQuietTime);
        }
        if (gone) {
            fs::remove_all(it->path(), ignored);
        }
    }
}

// A new folder of this copy's own beside the others'; made with the user's umask.
fs::path MakeOwnFolder(const fs::path& dataFolder)
{
    for (int n = 0;; ++n) {
        const fs::path folder
            = dataFolder / (PartialPrefix() + std::to_string(::getpid()) + "-" + std::to_string(n));
        if (::mkdir(folder.c_str(), 0777) == 0) {
            return folder;
        }
        if (errno != EEXIST || n >= 100) {
            throw kit::IoError("The demo show could not be installed into " + dataFolder.string() + ": "
                + std::strerror(errno) + ".");
        }
    }
}

// fs::copy gives each copy its source's mode; the installed show's files are
// the user's, so the mode their umask allows (read off the folder mkdir made)
// bounds them: a user with umask 077 keeps the show and its changelogs private.
void NarrowModes(const fs::path& folder)
{
    std::error_code ec;
    const fs::perms allowed = fs::status(folder, ec).permissions() & fs::perms::all;
    if (ec) {
        return;
    }
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored)) {
            fs::permissions(it->path(), it->status(ignored).permissions() & allowed, ignored);
        }
    }
}

} // namespace

bool InstalledShow::IsSingleFolderName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') {
            return false;
        }
    }
    return true;
}

std::string InstalledShow::ReadCurrentShowFolderName(const fs::path& dataFolder)
{
    const fs::path path = dataFolder / kCurrentShowFileName;
    std::string text;
    try {
        text = kit::ReadWholeFile(
            path.string(), kMaxCurrentShowFileSize, "The installed show's file " + path.string());
    } catch (const kit::ReadError& error) {
        // Only a file that is not there means no show is installed: one that
        // cannot be read now must not be written over by an install.
        if (error.Error() == ENOENT) {
            return {};
        }
        throw;
    }
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &parseError);
    const QJsonValue folder = document.object().value(QStringLiteral("folder"));
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !folder.isString()) {
        throw kit::IoError("The installed show's file " + path.string() + " does not name a show folder.");
    }
    const std::string name = folder.toString().toStdString();
    if (!IsSingleFolderName(name)) {
        throw kit::IoError(
            "The installed show's file " + path.string() + " names a show folder outside the data folder.");
    }
    return name;
}

void InstalledShow::WriteCurrentShow(const fs::path& dataFolder, const std::string& folderName)
{
    if (!IsSingleFolderName(folderName)) {
        throw kit::IoError("A show folder must be a single folder name inside the data folder.");
    }
    const fs::path path = dataFolder / kCurrentShowFileName;
    QJsonObject object;
    object.insert(QStringLiteral("folder"), QString::fromStdString(folderName));
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Indented);
    try {
        kit::WriteFileAtomically(
            path.string(), std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
    } catch (const kit::IoError& error) {
        throw kit::IoError(
            "The installed show's file " + path.string() + " could not be written. " + error.what());
    }
}

std::string InstalledShow::InstallDemoShow(const fs::path& dataFolder, const fs::path& source)
{
    const InstallLock lock(dataFolder);
    return InstallDemoShow(lock, dataFolder, source);
}

std::string InstalledShow::InstallDemoShow(
    const InstallLock& lock, const fs::path& dataFolder, const fs::path& source)
{
    const std::string name = kDemoShowFolderName;
    const fs::path destination = dataFolder / name;
    std::error_code ec;
    if (fs::exists(destination, ec)) {
        // Never copied over: whatever is there stays, and is used when it is a show.
        if (!fs::is_regular_file(destination / "show.json", ec)) {
            throw kit::IoError("The folder " + destination.string() + " is in the way of the demo show.");
        }
    } else {
        if (source.empty() || !fs::is_regular_file(source / "show.json", ec)) {
            throw kit::IoError("No show is installed, and there is no demo show to install"
                + (source.empty() ? std::string(".") : " at " + source.string() + "."));
        }
        // Copied under a temporary name and renamed, so that a failed copy never
        // leaves a half show behind under the demo show's name.
        // Each copy of the program copies into a folder of its own: where there
        // are no locks, copies started together must not write into, or remove,
        // each other's.
        RemoveUnfinishedCopies(dataFolder, lock.Answer());
        const fs::path partial = MakeOwnFolder(dataFolder);
        kit::CopyFolder(source, partial, ec);
        if (!ec) {
            NarrowModes(partial);
            // Where another copy got there first (no locks), its show stays.
            fs::rename(partial, destination, ec);
            std::error_code ignored;
            if (ec && fs::is_regular_file(destination / "show.json", ignored)) {
                fs::remove_all(partial, ignored);
                ec.clear();
            }
        }
        if (ec) {
            std::error_code ignored;
            fs::remove_all(partial, ignored);
            throw kit::IoError("The demo show could not be installed into " + destination.string() + ": "
                + ec.message() + ".");
        }
    }
    WriteCurrentShow(dataFolder, name);
    return name;
}

fs::path InstalledShow::DemoShowSource()
{
    if (const char* fromEnvironment = std::getenv("MIVO_DEMO_SHOW_DIR");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fs::path(fromEnvironment);
    }
    return fs::path(MIVO_BUILD_DEMO_SHOW_DIR);
}

networking::ShowPackageInfo InstalledShow::Locate(const fs::path& dataFolder)
{
    std::string folderName = ReadCurrentShowFolderName(dataFolder);
    if (folderName.empty()) {
        const InstallLock lock(dataFolder);
        // Another copy started at the same moment may have installed it while
        // this one waited.
        folderName = ReadCurrentShowFolderName(dataFolder);
        if (folderName.empty()) {
            folderName = InstallDemoShow(lock, dataFolder, DemoShowSource());
        }
    } else {
        // What copies killed while installing left behind goes at a later
        // start; a copy installing right now is not waited for.
        const InstallLock lock(dataFolder, InstallLock::Wait::No);
        RemoveUnfinishedCopies(dataFolder, lock.Answer());
    }
    return networking::ShowPackageInfo::FromShowFolder((dataFolder / folderName).string());
}

} // namespace mivo
