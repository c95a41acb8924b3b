/*
 * Manages the output paths window: a model of paths (id, name, device uid, device name), the
 * machine's output devices offered for them, and a JSON device file in the show directory that
 * maps each path id to a device uid. The constructor fills the model from the given paths, then
 * takes each path's device from the file. Each create or change request updates the model and
 * rewrites the whole file from it. A file that exists but cannot be read sets deviceFileUnread,
 * and SaveOutputPathConfig_ then writes nothing for the rest of the session.
 */
#include "OutputPathsManagerController.h"

#include <mivo_core/Directories.h>
#include <sfx/DeviceControlWin32.h>

#include <QMetaObject>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/Json.h>
#include <kit/WholeFile.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace mivo::qt {

namespace {

// A file of a few hundred bytes per output path; anything this large is not
// ours, and is not read.
constexpr std::size_t kMaxDeviceFileBytes = 1u << 20;

const QUrl kWindowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/OutputPathsWindow.qml"));

QString Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The device file as every sentence about it names it.
std::string DeviceFileNamed(const std::string& path)
{
    return "The output paths' device file \"" + path + "\"";
}

// The number after "<name><one white space>", or -1 when `candidate` is not of
// that form. A number too large to count on is no number.
long long NumberSuffix(const std::string& candidate, const std::string& name)
{
    // At least one white space and one digit must follow name. For name "Main", "Main 3" gives 3,
    // while "Main3", "Main x" and "Main " each give -1.
    if (candidate.size() < name.size() + 2 || candidate.compare(0, name.size(), name) != 0) {
        return -1;
    }
    const unsigned char blank = static_cast<unsigned char>(candidate[name.size()]);
    if (!std::isspace(blank)) {
        return -1;
    }
    long long value = 0;
    for (std::size_t i = name.size() + 1; i < candidate.size(); ++i) {
        const char c = candidate[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        // The loop stops before the value reaches INT_MAX, so an overlong suffix counts as no
        // number and the caller's counter + 1 stays small.
        if (value >= INT_MAX) {
            return -1;
        }
    }
    return value;
}

} // namespace

OutputPathsManagerController::OutputPathsManagerController(
    const std::map<std::string, CL::OutputPath>& outputPaths, QQmlEngine* engine, QObject* parent)
    : QmlController(engine, kWindowUrl, parent, true)
    , model(std::make_shared<OutputPathsModel>())
{
    QObject* window = GetQmlObject();
    if (window != nullptr) {
        window->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model.get())));
        connect(window, SIGNAL(createPathRequest(QString, QString)), this,
            SLOT(onPathCreationRequest(QString, QString)));
        connect(window, SIGNAL(changePathRequest(QString, QString)), this,
            SLOT(onPathChangeRequest(QString, QString)));
        connect(window, SIGNAL(deleteOutputPath()), this, SLOT(onDeleteOutputPath()));
        connect(window, SIGNAL(closeWindow()), this, SLOT(onCloseWindow()));
    }
    // The model's add and remove signals are re-emitted as this controller's own.
    connect(model.get(), &OutputPathsModel::AddOutputPathSignal, this,
        &OutputPathsManagerController::AddOutputPathSignal);
    connect(model.get(), &OutputPathsModel::RemoveOutputPathSignal, this,
        &OutputPathsManagerController::RemoveOutputPathSignal);

    // Paths are added in the map's order, by id; the loop after the file read counts rows in that
    // same order.
    for (const auto& [id, path] : outputPaths) {
        model->AddOrReplacePath(path);
    }

    devices = mivo::audio::DeviceControlWin32::GetOutputDevices();
    QStringList deviceList { QStringLiteral("(default)") };
    for (const mivo::audio::AudioDevice& device : devices) {
        deviceList.append(Text(device.GetDisplayName()));
    }
    if (window != nullptr) {
        window->setProperty("deviceList", deviceList);
    }

    const std::string deviceFile = DeviceFilePath_();
    try {
        const std::map<std::string, CL::OutputPath> stored = ReadOutputPathConfig(deviceFile);
        int row = 0;
        for (const auto& [id, path] : outputPaths) {
            const auto it = stored.find(id);
            // A path missing from the file gets an empty device uid. Its device name is looked up
            // among this machine's devices and is empty when no device has that uid.
            const std::string hwid = it != stored.end() ? it->second.GetDeviceId() : std::string();
            const CL::OutputPath merged(id, path.GetName(), hwid, DeviceNameForUid_(hwid));
            model->setData(model->index(row), QVariant::fromValue(merged), Qt::EditRole);
            ++row;
        }
    } catch (const kit::ReadError& e) {
        // Its content is unknown, and may be whole: the next start reads it
        // again, so nothing of this session may replace it.
        deviceFileUnread = true;
        deviceFileProblem = std::string(e.what())
            + " It is left as it is, to be read again at the next start; until then the output paths do not "
              "take this machine's devices from it, and device changes made now will not be saved.";
    } catch (const std::exception& e) {
        // No device file: the paths keep the player's devices. One that is
        // there but of no use is said, and left for the user to see to.
        std::error_code ec;
        // A missing file arrives here as the runtime_error that ReadOutputPathConfig makes from
        // ENOENT, and it leaves no problem message. symlink_status with an error code throws
        // nothing and counts a link whose target is gone as present.
        if (std::filesystem::exists(std::filesystem::symlink_status(deviceFile, ec))) {
            // The reading's sentence names the file and what is wrong with it.
            deviceFileProblem = std::string(e.what())
                + " It is left as it is; the output paths do not take this machine's devices from it, and a "
                  "device chosen for one replaces it.";
        }
    }

    if (window != nullptr && model->rowCount() > 0) {
        // The first path is selected when there is any.
        window->setProperty("currentIndex", 0);
    }
}

OutputPathsManagerController::~OutputPathsManagerController() = default;

std::string OutputPathsManagerController::DeviceFilePath_()
{
    return directories.GetShowDirectory() + "/" + kDeviceFileName;
}

std::map<std::string, CL::OutputPath> OutputPathsManagerController::ReadOutputPathConfig(
    const std::string& path)
{
    // Every error is one sentence that names the file once and says what is
    // wrong with it as its user knows it: the output paths and their devices.
    const std::string named = DeviceFileNamed(path);
    std::string text;
    try {
        text = kit::ReadWholeFile(path, kMaxDeviceFileBytes, named);
    } catch (const kit::ReadError& error) {
        // ENOENT becomes a plain runtime_error so the constructor can treat a missing file apart
        // from other read errors, which pass on as kit::ReadError.
        if (error.Error() == ENOENT) {
            throw std::runtime_error(named + " does not exist.");
        }
        throw;
    }
    const std::string unusable = named + " cannot be used: ";
    rapidjson::Document document;
    if (const std::string error = kit::json::Parse(document, text); !error.empty()) {
        throw std::runtime_error(unusable + error + ".");
    }
    // The expected shape is an object whose "outputpaths" array holds objects with text "id" and
    // "hwid"; other members are ignored.
    if (!document.IsObject() || !document.HasMember("outputpaths") || !document["outputpaths"].IsArray()) {
        throw std::runtime_error(unusable + "it holds no list of output paths.");
    }
    std::map<std::string, CL::OutputPath> result;
    std::size_t number = 0;
    for (const rapidjson::Value& entry : document["outputpaths"].GetArray()) {
        // Entries are counted from 1, so the third is named "its entry 3".
        const std::string entryNamed = "its entry " + std::to_string(++number);
        if (!entry.IsObject()) {
            throw std::runtime_error(unusable + entryNamed + " is not the device of an output path.");
        }
        const auto id = entry.FindMember("id");
        if (id == entry.MemberEnd() || !id->value.IsString()) {
            throw std::runtime_error(unusable + entryNamed
                + " does not say which output path it is for (its \"id\" "
                + (id == entry.MemberEnd() ? "is missing" : "is not text") + ").");
        }
        const auto hwid = entry.FindMember("hwid");
        if (hwid == entry.MemberEnd() || !hwid->value.IsString()) {
            throw std::runtime_error(unusable + entryNamed
                + " does not say which device plays its output path (its " + "\"hwid\" "
                + (hwid == entry.MemberEnd() ? "is missing" : "is not text") + ").");
        }
        std::string pathId(id->value.GetString(), id->value.GetStringLength());
        const std::string deviceId(hwid->value.GetString(), hwid->value.GetStringLength());
        // The name is left empty; only the id and device uid come from the file. A repeated id
        // keeps the last entry's device.
        result.insert_or_assign(pathId, CL::OutputPath(pathId, std::string(), deviceId));
    }
    // An empty list gives an empty map. Any bad entry throws, so no partial result is ever
    // returned.
    return result;
}

void OutputPathsManagerController::WriteOutputPathConfig(
    const std::string& path, const std::map<std::string, CL::OutputPath>& paths)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("outputpaths");
    writer.StartArray();
    // Entries go out in id order, and path names are not written.
    for (const auto& [id, outputPath] : paths) {
        writer.StartObject();
        writer.Key("id");
        writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
        writer.Key("hwid");
        const std::string& hwid = outputPath.GetDeviceId();
        writer.String(hwid.c_str(), static_cast<rapidjson::SizeType>(hwid.size()));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();

    // A crash or a full disk half-way leaves the old file as it was.
    try {
        // Only kit::IoError is reworded; anything else from the write passes on unchanged.
        kit::WriteFileAtomically(path, std::string_view(buffer.GetString(), buffer.GetSize()));
    } catch (const kit::IoError& error) {
        // The file system's sentence names the file and its folder.
        throw std::runtime_error(
            std::string("The output paths' devices could not be saved. ") + error.what());
    }
}

void OutputPathsManagerController::SaveOutputPathConfig_()
{
    // This flag is set in the constructor when the file could not be read, so the file stays as it
    // was.
    if (deviceFileUnread) {
        std::cerr << "The output paths' device file was not saved: it could not be read at the start.\n";
        return;
    }
    std::map<std::string, CL::OutputPath> paths;
    for (const CL::OutputPath& path : model->Paths()) {
        // Paths are keyed by id, so a repeated id in the model keeps its last path.
        paths.insert_or_assign(path.GetId(), path);
    }
    try {
        WriteOutputPathConfig(DeviceFilePath_(), paths);
    } catch (const std::exception& e) {
        // The paths hold for this run; the device choice is kept at the next save.
        std::cerr << e.what() << '\n';
        // The failure is reported, not thrown, so the model keeps the change.
        emit error(e.what(), "Output Paths Not Saved");
    }
}

std::string OutputPathsManagerController::MakeUniquePathName_(const std::string& name) const
{
    // The counter tracks the highest number already taken. With "Main" present, a new "Main"
    // becomes "Main 2"; with "Main" and "Main 2", "Main 3"; with only "Main 4", "Main 5". With no
    // match, the name stays as given.
    long long counter = 0;
    for (const CL::OutputPath& path : model->Paths()) {
        if (path.GetName() == name) {
            counter = std::max(counter, 1LL);
        } else {
            counter = std::max(counter, NumberSuffix(path.GetName(), name));
        }
    }
    return counter == 0 ? name : name + " " + std::to_string(counter + 1);
}

std::string OutputPathsManagerController::DeviceNameForUid_(const std::string& uid) const
{
    for (const mivo::audio::AudioDevice& device : devices) {
        if (device.GetUid() == uid) {
            return device.GetDisplayName();
        }
    }
    return {};
}

std::string OutputPathsManagerController::DeviceUidForName_(const std::string& name) const
{
    for (const mivo::audio::AudioDevice& device : devices) {
        if (device.GetDisplayName() == name) {
            // The first device with that display name wins. "(default)" or an unknown name gives
            // an empty uid.
            return device.GetUid();
        }
    }
    return {};
}

int OutputPathsManagerController::GetCurrentIndex_() const
{
    QObject* window = GetQmlObject();
    // Without a window this returns -1, which the request handlers treat as no row.
    return window != nullptr ? window->property("currentIndex").toInt() : -1;
}

void OutputPathsManagerController::onPathCreationRequest(QString pathName, QString pathDevice)
{
    const std::string device = Utf8(pathDevice);
    const std::string hwid = DeviceUidForName_(device);
    // A fresh lowercase uuid without braces becomes the new path's id.
    const std::string id = Utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    const std::string name = MakeUniquePathName_(Utf8(pathName));
    model->AddOrReplacePath(CL::OutputPath(id, name, hwid, device));
    SaveOutputPathConfig_();
}

void OutputPathsManagerController::onPathChangeRequest(QString pathName, QString pathDeviceName)
{
    const int row = GetCurrentIndex_();
    if (row < 0 || row >= model->rowCount()) {
        return;
    }
    const std::string device = Utf8(pathDeviceName);
    // The id is taken from the row, so a change keeps the path's identity while the name and
    // device are replaced as given.
    const CL::OutputPath changed(model->PathIdAt(row), Utf8(pathName), DeviceUidForName_(device), device);
    const QModelIndex index = model->index(row);
    model->setData(index, QVariant::fromValue(changed), Qt::EditRole);
    // The row's change is announced to the view here.
    emit model->dataChanged(index, index);
    SaveOutputPathConfig_();
}

void OutputPathsManagerController::onDeleteOutputPath()
{
    const int row = GetCurrentIndex_();
    if (row < 0) {
        return;
    }
    // Only the model changes here; the device file is not rewritten.
    model->RemovePathAt(row);
}

void OutputPathsManagerController::onCloseWindow()
{
    std::cout << "CloseWindow_" << std::endl;
    if (QObject* window = GetQmlObject()) {
        // Asks the QML window to close itself through its close method.
        QMetaObject::invokeMethod(window, "close");
    }
}

} // namespace mivo::qt
