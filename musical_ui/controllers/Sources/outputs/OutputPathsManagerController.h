#pragma once

#include "OutputPathsModel.h"
#include "QmlController.h"

#include <mivo_core/CL/OutputPath.h>
#include <sfx/AudioDevice.h>

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mivo::qt {

// The "Output Paths" window: the show's output paths (kept in the changelog) with
// the audio device that plays each on this machine (kept apart, per machine, in
// the show folder's "outputpathdevices.json"). Creating, renaming and re-mapping
// a path goes to the model, whose signals the main controller passes to the
// player, and rewrites the device file.
//
// GUI thread only.
class OutputPathsManagerController : public QmlController {
    Q_OBJECT
public:
    static constexpr const char* kDeviceFileName = "outputpathdevices.json";

    OutputPathsManagerController(
        const std::map<std::string, CL::OutputPath>& outputPaths, QQmlEngine* engine, QObject* parent);
    ~OutputPathsManagerController() override;

    std::shared_ptr<OutputPathsModel> GetModel() const { return model; }
    // Why the device file that is there could not be used when the window was
    // made, for the user (left as it is); empty when it was, or is not there.
    const std::string& DeviceFileProblem() const { return deviceFileProblem; }

    // The device file as (id, empty name, hwid) by id. Throws std::runtime_error
    // with a sentence for a missing file, one over 1 MB, a parse error or any
    // member missing or of the wrong type, and kit::ReadError where the system
    // fails a read of it.
    static std::map<std::string, CL::OutputPath> ReadOutputPathConfig(const std::string& path);
    // Writes the ids and device uids of the map through a temporary file renamed
    // into place. Throws std::runtime_error when it cannot be written.
    static void WriteOutputPathConfig(
        const std::string& path, const std::map<std::string, CL::OutputPath>& paths);

    // The name, or the name with the next free number (" 2", " 3", ...) when a
    // row already has it.
    std::string MakeUniquePathName_(const std::string& name) const;

signals:
    void Closing();
    void AddOutputPathSignal(CL::OutputPath path);
    void RemoveOutputPathSignal(CL::OutputPath path);

public slots:
    void onPathCreationRequest(QString pathName, QString pathDevice);
    void onPathChangeRequest(QString pathName, QString pathDeviceName);
    void onDeleteOutputPath();
    void onCloseWindow();

private:
    std::string DeviceNameForUid_(const std::string& uid) const;
    std::string DeviceUidForName_(const std::string& name) const;
    int GetCurrentIndex_() const;
    void SaveOutputPathConfig_();
    static std::string DeviceFilePath_();

    std::shared_ptr<OutputPathsModel> model;
    std::vector<mivo::audio::AudioDevice> devices;
    std::string deviceFileProblem;
    // The file could not be read: no save of this session replaces it.
    bool deviceFileUnread = false;
};

} // namespace mivo::qt
