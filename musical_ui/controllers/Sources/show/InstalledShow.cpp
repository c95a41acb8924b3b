#include "InstalledShow.h"

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <system_error>

#ifndef MIVO_BUILD_DEMO_SHOW_DIR
#define MIVO_BUILD_DEMO_SHOW_DIR ""
#endif

namespace mivo {

namespace fs = std::filesystem;

namespace {

// The file is a few bytes; anything larger is not ours.
constexpr qint64 kMaxCurrentShowFileSize = 64 * 1024;

QString ToQString(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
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
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return {};
    }
    QFile file(ToQString(path));
    if (file.size() > kMaxCurrentShowFileSize || !file.open(QIODevice::ReadOnly)) {
        throw kit::IoError("The installed show's file " + path.string() + " could not be read.");
    }
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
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
        const fs::path partial = dataFolder / (name + ".partial");
        fs::remove_all(partial, ec);
        fs::create_directories(dataFolder, ec);
        fs::copy(source, partial, fs::copy_options::recursive, ec);
        if (!ec) {
            fs::rename(partial, destination, ec);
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
        folderName = InstallDemoShow(dataFolder, DemoShowSource());
    }
    return networking::ShowPackageInfo::FromShowFolder((dataFolder / folderName).string());
}

} // namespace mivo
