// What the settings windows and the song list hand back to the main window:
// the audio output, the OSC settings and destinations, the output paths and
// the songs' attacca states.
#include "MusicalMainController.h"

#include "AppSettings.h"
#include "AudioManagerController.h"
#include "DialogTypeText.h"
#include "EditController.h"
#include "PlayerFactory.h"
#include "TimelineEditController.h"

#include <kit/Exceptions.h>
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

void MusicalMainController::ReadOscSettings_()
{
    oscSettings.oscEnabled = factory->oscEnabled;
    try {
        oscSettings.Read(GetOscSettingsPath().toStdString());
    } catch (const kit::ReadError& e) {
        // The team's settings may well be whole: the next start reads them
        // again. Until then no port is opened that they may have kept shut.
        oscSettingsUnread = true;
        oscSettings.oscEnabled = false;
        // A product without OSC control neither uses nor changes them.
        if (factory->oscEnabled) {
            ShowNotice_(QString::fromStdString(e.what())
                    + QStringLiteral(
                        " It is left as it is, to be read again at the next start; until then OSC "
                        "remote control is off, and changes made to the OSC settings now will not "
                        "be saved."),
                "OSC Settings Not Read", kDialogWarning);
        }
    }
}

void MusicalMainController::onOscSettingsUpdated_(
    osc::OscSettings newSettings, CL::NetworkPathVectorT& newNetworks)
{
    try {
        if (!oscSettingsUnread) {
            newSettings.Write(GetOscSettingsPath().toStdString());
        }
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
