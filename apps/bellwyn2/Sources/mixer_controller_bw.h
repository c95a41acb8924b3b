#pragma once

#include "MixerController.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class BellwynInterface;
class Interface;
class QQmlEngine;
class StringValueListModel;

namespace mivo {
class AppSettings;
}

namespace mivo::qt {

class MixerModel;
class MixerTrackItem;

// The product's mixer page: fills the main window's mixer view with the tracks
// of the song loaded last (made anew at every song load) and turns the page's
// changes into calls of the product's player, which keeps the settings per song
// and sends them to the MIDI output. Also the click volume, kept in the per-user
// settings, tempo scale, transposition and a reset of the song's mix.
//
// Changes reach the show's mixer settings file about a second after the first
// of them (a kill or a crash after that loses none); a file that cannot be
// written is reported through `error` once, until a save succeeds again.
//
// A player that is not the product's leaves the page empty. Values that are not
// finite are ignored; a player failure is reported through `error` and changes
// nothing else.
//
// GUI thread only.
class MixerControllerBW : public MixerController {
    Q_OBJECT
public:
    MixerControllerBW(QObject* mixerQmlObject, QQmlEngine* engine, std::shared_ptr<Interface> player,
        std::shared_ptr<AppSettings> settings);
    ~MixerControllerBW() override;

public slots:
    // From the track models.
    void instrumentTrackRequested(int trackId, int value);
    void muteTrackRequested(int trackId, bool value);
    void soloTrackRequested(int trackId, bool value);
    void volumeTrackRequested(int trackId, double linearVolume);
    // -1 (left) to 1 (right).
    void panTrackRequested(int trackId, double value);
    // From the mixer model; the section's own flag is stored already.
    void muteSectionRequested_(int index, bool value);
    void soloSectionRequested_(int index, bool value);
    // From the view.
    void onClickVolumeSet_(double valueDB);
    // Percent faster (+) or slower (-).
    void onTempoScaleSet_(double value);
    // Half steps.
    void onTransposeSet_(double value);
    void onResetClicked_();

private:
    // Models handed to the view are deleted through the event loop, after the view
    // has let go of them.
    struct DeleteLater {
        void operator()(QObject* object) const;
    };

    void ApplySettingsAndConnect_(std::shared_ptr<AppSettings> newSettings);
    void Rebuild_();
    void BuildInstrumentModels_();
    void BuildMixerModel_();
    void ConnectSectionSignals_(int row);
    MixerTrackItem* CreateTrackItem_(int trackId, const QString& name);
    void SetTrackMuted_(int trackId, bool muted, bool updateSection);
    void SetTrackSoloed_(int trackId, bool soloed, bool updateSection);
    // Runs a player operation; a failure becomes `error` with that title. A
    // change it made is then due to be saved.
    template <typename Operation> void Guarded_(const char* title, Operation&& operation);
    // Starts the save countdown when a change is not in the file yet.
    void ScheduleSave_();
    void SaveSettings_();

    std::shared_ptr<BellwynInterface> player;
    std::unique_ptr<MixerModel, DeleteLater> mixerModel;
    std::shared_ptr<StringValueListModel> instrumentModel;
    std::shared_ptr<StringValueListModel> drumKitModel;
    std::shared_ptr<AppSettings> settings;
    // Single shot: runs from the first unsaved change, later ones ride along.
    QTimer saveTimer;
    bool saveFailureShown = false;
};

} // namespace mivo::qt
