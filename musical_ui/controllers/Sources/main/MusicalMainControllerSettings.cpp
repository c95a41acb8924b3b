// What the settings windows and the song list hand back to the main window:
// the audio output, the OSC settings and destinations, the output paths and
// the songs' attacca states.
#include "MusicalMainController.h"

#include "AppSettings.h"
#include "AudioManagerController.h"
#include "EditController.h"
#include "TimelineEditController.h"

#include <mivo_core/CL/Editor.h>
#include <mivo_player_core/Interface.h>

#include <exception>

namespace mivo::qt {

void MusicalMainController::onAudioSettingsUpdated()
{
    try {
        if (!audioManagerController || !player) {
            return;
        }
        const QString uid = audioManagerController->GetSelectedOutputDeviceUid();
        const double volume = audioManagerController->GetSelectedOutputVolume();
        player->Stop();
        player->SetOutputDeviceUid(uid.toUtf8().constData());
        player->SetVolume(volume, mivo_audio::VolumeType::Master);
        if (appSettings) {
            appSettings->SetDefaultVolume(volume);
            appSettings->SetDefaultOutputDeviceString(uid);
            appSettings->Save();
        }
    } catch (const std::exception& e) {
        onError(e.what(), "Error Updating Audio Settings");
    }
}

void MusicalMainController::onOscSettingsUpdated_(
    osc::OscSettings newSettings, CL::NetworkPathVectorT& newNetworks)
{
    try {
        newSettings.Write(GetOscSettingsPath().toStdString());
        if (player) {
            if (CL::Editor* editor = player->GetChangeLogEditor()) {
                editor->UpdateNetworks(newNetworks);
            }
        }
        if (editController) {
            editController->ReloadChangeLogAndMarkModified();
            editController->RefreshAfterEdit({}, false);
        }
    } catch (const std::exception& e) {
        onError(e.what(), "OSC Settings Failed to Save");
    }
    oscSettings = newSettings;
    StartOscControl();
}

void MusicalMainController::onAddOutputhPath(CL::OutputPath path)
{
    if (!player) {
        return;
    }
    player->onAddOutputhPath(path);
    if (editController && editController->GetEditBar()) {
        editController->GetEditBar()->SetSaveEnabled(true);
    }
}

void MusicalMainController::onRemoveOutputhPath(CL::OutputPath path)
{
    if (!player) {
        return;
    }
    player->onRemoveOutputhPath(path);
    if (editController && editController->GetEditBar()) {
        editController->GetEditBar()->SetSaveEnabled(true);
    }
}

void MusicalMainController::onAttaccaStageChanged(std::string songNum, UInt8 state)
{
    if (!player) {
        return;
    }
    player->SetAttacca(songNum, state);
    if (editController) {
        editController->MarkChangeLogModified();
    }
}

} // namespace mivo::qt
