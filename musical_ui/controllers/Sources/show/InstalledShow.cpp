#include "InstalledShow.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/FolderCopy.h>
#include <kit/WholeFile.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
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

} // namespace

// Held while a show is being installed into the data folder, so that copies
// started together install it once: the others wait, then find it installed.
// The system lets it go when its holder dies, however it dies. Where the file
// system has no locks the install goes on without.
class InstalledShow::InstallLock {
public:
    explicit InstallLock(const fs::path& dataFolder)
    {
        std::error_code ec;
        fs::create_directories(dataFolder, ec);
        const fs::path path = dataFolder / kInstallLockFileName;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw kit::IoError("The data folder " + dataFolder.string()
                + " could not be claimed to install a show: " + std::strerror(errno) + ".");
        }
        int result = 0;
        while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
        held = result == 0;
    }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    ~InstallLock() { ::close(fd); }

    // False where the file system has no locks: another copy may be installing too.
    bool Held() const { return held; }

private:
    int fd = -1;
    bool held = false;
};

namespace {

// Copies killed while copying left their own folders of this pattern behind.
void RemoveUnfinishedCopies(const fs::path& dataFolder, const std::string& prefix)
{
    std::error_code ec;
    fs::directory_iterator it(dataFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && !it->is_symlink(ec) && it->is_directory(ec)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

// A new folder of this copy's own beside the others'; made with the user's umask.
fs::path MakeOwnFolder(const fs::path& dataFolder, const std::string& prefix)
{
    for (int n = 0;; ++n) {
        const fs::path folder
            = dataFolder / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(n));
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
        const std::string partialPrefix = name + ".partial";
        if (lock.Held()) {
            RemoveUnfinishedCopies(dataFolder, partialPrefix);
        }
        const fs::path partial = MakeOwnFolder(dataFolder, partialPrefix);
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
    }
    return networking::ShowPackageInfo::FromShowFolder((dataFolder / folderName).string());
}

} // namespace mivo
