/*
 * Ties the mixer view and its models to a BellwynInterface player. The constructor applies the
 * click level, connects the view's signals and builds the picker lists and the mixer model.
 * Signals from the track models, the mixer model and the view arrive in slots, and each slot runs
 * its player calls inside Guarded_. Guarded_ reports a thrown exception and then arms the one-shot
 * save timer if the player still holds unsaved mixer changes. A rebuild swaps in fresh models and
 * lets the old ones die through deleteLater. Every solo change recomputes, over all tracks, which
 * ones are muted by another track's solo.
 */
#include "mixer_controller_bw.h"

#include "AppSettings.h"
#include "GeneralMidiTables.h"
#include "MixerModel.h"
#include "MixerTrackItem.h"
#include "MixerTracksModel.h"
#include "StringValueListModel.h"
#include "WindowNumbers.h"

#include <mivo_bellwyn/BellwynInterface.h>

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>

namespace mivo::qt {

namespace {

// 40 * log10(v / 127), the usual curve of MIDI volume, written with e: ln(10) / 40.
constexpr double kMidiVolumeCurve = 0.0575;
// The view's sliders show exp(dB / 25). So 0 dB sits at 1.0 and -25 dB at about 0.37.
constexpr double kSliderDbScale = 25.0;
constexpr double kMaxMidiValue = 127.0;
// Only the track with this id picks from the drum kit list instead of the instruments.
constexpr int kDrumTrackId = 9;
// The click plays at full level unless the user chose otherwise.
constexpr double kDefaultClickVolumeLinear = 1.0;
// How long after a change its settings are written: drags and clicks in a row
// make one write.
constexpr int kSaveDelayMs = 1000;

// Inverts the volume curve. 0 dB gives 127. -6 dB gives 127 * exp(-0.345), about 89.9, which
// truncates to 89. Positive dB is capped at 127, and -infinity gives 0.
std::uint8_t MidiVolumeFromDb(double dB)
{
    return static_cast<std::uint8_t>(
        std::trunc(std::min(kMaxMidiValue, kMaxMidiValue * std::exp(dB * kMidiVolumeCurve))));
}

// 127 gives 0 dB. 0 gives log(0), which is -infinity; the slider then shows exp(-infinity) = 0.
double DbFromMidiVolume(int volume)
{
    return std::log(volume / kMaxMidiValue) / kMidiVolumeCurve;
}

// For example, -6 dB gives about 0.50.
double LinearFromDb(double dB)
{
    return std::pow(10.0, dB / 20.0);
}

// A gain of 0 gives -infinity, which MidiVolumeFromDb turns into MIDI 0. Gains above 1 give
// positive dB, which is capped at 127 there.
double DbFromLinear(double linear)
{
    return 20.0 * std::log10(linear);
}

// A stored click level the player can take: a gain above silence and at most full.
double UsableClickVolumeLinear(double linear)
{
    // NaN, zero, negative and above-one values all fall back to full level.
    return std::isfinite(linear) && linear > 0.0 && linear <= 1.0 ? linear : kDefaultClickVolumeLinear;
}

} // namespace

// Deletion waits for the event loop, so a view still bound to the object this turn never sees it
// freed. A null pointer is skipped.
void MixerControllerBW::DeleteLater::operator()(QObject* object) const
{
    if (object) {
        object->deleteLater();
    }
}

MixerControllerBW::MixerControllerBW(QObject* mixerQmlObject, QQmlEngine* engine,
    std::shared_ptr<Interface> playerIn, std::shared_ptr<AppSettings> settingsIn)
    : MixerController(mixerQmlObject, engine)
    , player(std::dynamic_pointer_cast<BellwynInterface>(std::move(playerIn)))
{
    // The timer is armed only by ScheduleSave_. On timeout, SaveSettings_ writes every change made
    // since the timer started in one write.
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(kSaveDelayMs);
    connect(&saveTimer, &QTimer::timeout, this, &MixerControllerBW::SaveSettings_);
    // Without the product's player no settings are applied, no view signals are connected and no
    // model is built. The view slots then return at once.
    if (!player) {
        return;
    }
    // Also picks up a change the page of the song before had not saved yet.
    Guarded_("Mixer Error", [&] {
        ApplySettingsAndConnect_(std::move(settingsIn));
        Rebuild_();
    });
}

MixerControllerBW::~MixerControllerBW()
{
    // The page outlives us: it must not keep showing rows of a model that goes
    // with us. A successor that already set its own model keeps it.
    QObject* view = GetQmlObject();
    if (view && mixerModel && view->property("mixerModel").value<MixerModel*>() == mixerModel.get()) {
        view->setProperty("mixerModel", QVariant());
    }
}

template <typename Operation> void MixerControllerBW::Guarded_(const char* title, Operation&& operation)
{
    try {
        operation();
    } catch (const std::exception& e) {
        std::cerr << title << ": " << e.what() << std::endl;
        ReportError_(e.what(), title);
    }
    // This runs after a failure too, so any part of a change that reached the player before the
    // throw is still saved.
    ScheduleSave_();
}

void MixerControllerBW::ScheduleSave_()
{
    try {
        // A timer that is already running is left alone. The write therefore follows the first
        // unsaved change by one delay, so a long drag still saves about once a second.
        if (player && !saveTimer.isActive() && player->GetMixerHasUnsavedChanges()) {
            saveTimer.start();
        }
    } catch (const std::exception& e) {
        std::cerr << "Mixer settings: " << e.what() << std::endl;
    }
}

void MixerControllerBW::SaveSettings_()
{
    // This is declared outside the try so the error message can name the file. It stays empty if
    // GetMixerSettingsFile itself threw.
    std::string file;
    try {
        // This is checked again at timeout: if nothing is unsaved by then, nothing is written.
        if (!player || !player->GetMixerHasUnsavedChanges()) {
            return;
        }
        file = player->GetMixerSettingsFile();
        player->SaveMixerSettings();
        // A success lets the next failure show its dialog again.
        saveFailureShown = false;
    } catch (const std::exception& e) {
        std::cerr << "Mixer settings not saved: " << e.what() << std::endl;
        // Later failures are only logged until a save succeeds, so repeated changes do not stack
        // up dialogs.
        if (saveFailureShown) {
            return;
        }
        saveFailureShown = true;
        std::string reason = e.what();
        // For example, "disk full" becomes "disk full." so that the next sentence follows cleanly.
        // An empty reason stays empty.
        if (!reason.empty() && reason.back() != '.') {
            reason += '.';
        }
        ReportError_("The mixer settings could not be saved in \"" + file + "\": " + reason
                + " The changes still play in this session; each further mixer change tries to save them "
                  "again.",
            "Mixer Settings Not Saved");
    }
}

void MixerControllerBW::ApplySettingsAndConnect_(std::shared_ptr<AppSettings> newSettings)
{
    QObject* view = GetQmlObject();
    // With settings, the stored level is checked, sent to the player and shown on the slider.
    // Without settings, the click plays at 0 dB (MIDI 127) and the slider is not touched.
    if (newSettings) {
        settings = std::move(newSettings);
        // For example, a stored 0.5 gives -6.02 dB. The player gets trunc(127 * exp(-0.346)) = 89,
        // and the slider shows exp(-6.02 / 25), about 0.79.
        const double dB = DbFromLinear(UsableClickVolumeLinear(settings->GetClickVolumeLinear()));
        player->SetClickVolume(MidiVolumeFromDb(dB));
        if (view) {
            view->setProperty("clickVolumeControlValueScaledDb", std::exp(dB / kSliderDbScale));
        }
    } else {
        player->SetClickVolume(MidiVolumeFromDb(0.0));
    }
    if (!view) {
        return;
    }
    // The view's signals are looked up by name at run time. UniqueConnection keeps a repeated call
    // from connecting a slot twice.
    connect(
        view, SIGNAL(clickVolumeSet(double)), this, SLOT(onClickVolumeSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(tempoScaleSet(double)), this, SLOT(onTempoScaleSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(transposeSet(double)), this, SLOT(onTransposeSet_(double)), Qt::UniqueConnection);
    connect(view, SIGNAL(resetMixerClicked()), this, SLOT(onResetClicked_()), Qt::UniqueConnection);
}

void MixerControllerBW::Rebuild_()
{
    // The lists must exist first, because CreateTrackItem_ points each row at one of them.
    BuildInstrumentModels_();
    BuildMixerModel_();
}

void MixerControllerBW::BuildInstrumentModels_()
{
    // The old lists stay alive until the event loop runs: rows of the old page
    // may still show them.
    std::shared_ptr<StringValueListModel> instruments(new StringValueListModel(), DeleteLater());
    std::shared_ptr<StringValueListModel> drumKits(new StringValueListModel(), DeleteLater());
    for (const auto& [name, program] : GeneralMidiInstruments()) {
        instruments->append(name, program);
    }
    for (const auto& [name, program] : GeneralMidiDrumKits()) {
        drumKits->append(name, program);
    }
    // Assigning drops this controller's hold on the old lists. Their DeleteLater deleter then
    // defers the actual deletion.
    instrumentModel = std::move(instruments);
    drumKitModel = std::move(drumKits);
}

void MixerControllerBW::BuildMixerModel_()
{
    // The std::map yields rows in ascending track id within each section.
    const std::map<unsigned short, std::string> tracks = player->GetTrackNamesByTrackId();
    std::unique_ptr<MixerModel, DeleteLater> model(new MixerModel());
    std::unique_ptr<MixerSectionItem> instruments(
        new MixerSectionItem(nullptr, QStringLiteral("Instruments"), QString()));
    std::unique_ptr<MixerSectionItem> vocals(new MixerSectionItem(nullptr, QStringLiteral("Vocal Parts"),
        QStringLiteral("Virtual instrument representation of vocal parts")));
    for (const auto& [trackId, name] : tracks) {
        // A MIDI file's track need not carry a name; a blank row would name nothing.
        QString shown = QString::fromStdString(name);
        if (shown.trimmed().isEmpty()) {
            shown = QStringLiteral("Track ") + window_numbers::Whole(trackId);
        }
        MixerTrackItem* item = CreateTrackItem_(trackId, shown);
        // Vocal tracks go to the second section and all others to the first.
        MixerSectionItem* section = player->GetTrackIsVocalTrack(trackId) ? vocals.get() : instruments.get();
        section->GetTracksModel()->append(item);
    }
    for (std::unique_ptr<MixerSectionItem>* section : { &instruments, &vocals }) {
        if ((*section)->GetTracksModel()->rowCount() == 0) {
            continue;
        }
        (*section)->SetIsSolo((*section)->AllTracksSoloed());
        (*section)->SetIsMuted((*section)->AllTracksMuted());
        // Only non-empty sections reach the model, so it holds zero, one or two rows. A section
        // that is skipped is freed by its unique_ptr when the function returns.
        model->append(section->release());
    }

    // The view lets go of the old model (and its rows) before the old model is
    // scheduled for deletion.
    std::swap(mixerModel, model);
    // The mixer-model connections repeat for each row, but UniqueConnection makes them only once.
    for (int row = 0; row < mixerModel->rowCount(); ++row) {
        ConnectSectionSignals_(row);
    }
    if (QObject* view = GetQmlObject()) {
        view->setProperty("mixerModel", QVariant::fromValue(mixerModel.get()));
    }
    // The old model goes to DeleteLater only now, after the view points at the new one. On the
    // first build this reset does nothing.
    model.reset();
}

void MixerControllerBW::ConnectSectionSignals_(int row)
{
    const MixerTracksModel* tracks = mixerModel->GetSections().at(row)->GetTracksModel();
    connect(tracks, &MixerTracksModel::instrumentTrackRequested, this,
        &MixerControllerBW::instrumentTrackRequested, Qt::UniqueConnection);
    connect(tracks, &MixerTracksModel::muteTrackRequested, this, &MixerControllerBW::muteTrackRequested,
        Qt::UniqueConnection);
    connect(tracks, &MixerTracksModel::panTrackRequested, this, &MixerControllerBW::panTrackRequested,
        Qt::UniqueConnection);
    connect(tracks, &MixerTracksModel::soloTrackRequested, this, &MixerControllerBW::soloTrackRequested,
        Qt::UniqueConnection);
    connect(tracks, &MixerTracksModel::volumeTrackRequested, this, &MixerControllerBW::volumeTrackRequested,
        Qt::UniqueConnection);
    connect(mixerModel.get(), &MixerModel::muteSectionRequested, this,
        &MixerControllerBW::muteSectionRequested_, Qt::UniqueConnection);
    connect(mixerModel.get(), &MixerModel::soloSectionRequested, this,
        &MixerControllerBW::soloSectionRequested_, Qt::UniqueConnection);
}

MixerTrackItem* MixerControllerBW::CreateTrackItem_(int trackId, const QString& name)
{
    // The id is narrowed to unsigned short for the player calls; the item keeps the int.
    const auto id = static_cast<unsigned short>(trackId);
    auto* item = new MixerTrackItem();
    item->trackId = trackId;
    item->isMuted = player->GetTrackIsMuted(id);
    item->isSolo = player->GetTrackIsSoloed(id);
    // Maps the player's pan of 0 to 127 onto -1 to 1. 0 gives -1, 64 gives about 0.008, and 127
    // gives 1.
    item->pan = static_cast<float>(player->GetTrackPan(id) / kMaxMidiValue * 2.0 - 1.0);
    item->volumeScaledDb
        = static_cast<float>(std::exp(DbFromMidiVolume(player->GetTrackVolume(id)) / kSliderDbScale));
    item->instrument = player->GetTrackProgramId(id);
    item->instrumentModel = trackId == kDrumTrackId ? drumKitModel.get() : instrumentModel.get();
    item->name = name;
    return item;
}

void MixerControllerBW::instrumentTrackRequested(int trackId, int value)
{
    // Values outside 0 to 127 are dropped before the narrowing cast.
    if (!player || value < 0 || value > 127) {
        return;
    }
    Guarded_("Mixer Error", [&] {
        player->SetTrackProgramId(static_cast<unsigned short>(trackId), static_cast<std::uint8_t>(value));
    });
}

void MixerControllerBW::muteTrackRequested(int trackId, bool value)
{
    if (player) {
        // Passing true makes the track's section refresh its all-muted flag.
        Guarded_("Mixer Error", [&] { SetTrackMuted_(trackId, value, true); });
    }
}

void MixerControllerBW::soloTrackRequested(int trackId, bool value)
{
    if (player) {
        Guarded_("Mixer Error", [&] { SetTrackSoloed_(trackId, value, true); });
    }
}

void MixerControllerBW::volumeTrackRequested(int trackId, double linearVolume)
{
    // A gain of 0 becomes -infinity dB and so MIDI 0. Gains above 1 are capped at 127.
    if (!player || !std::isfinite(linearVolume) || linearVolume < 0.0) {
        return;
    }
    Guarded_("Mixer Error", [&] {
        player->SetTrackVolume(
            static_cast<unsigned short>(trackId), MidiVolumeFromDb(DbFromLinear(linearVolume)));
    });
}

void MixerControllerBW::panTrackRequested(int trackId, double value)
{
    if (!player || !std::isfinite(value)) {
        return;
    }
    // Beyond full left the formula would wrap around to the right.
    const double pan = std::clamp((value + 1.0) * 0.5 * kMaxMidiValue, 0.0, kMaxMidiValue);
    // For example, -1 gives 0, 0 gives 63.5 and so 63, and 1 gives 127.
    Guarded_("Mixer Error", [&] {
        player->SetTrackPan(static_cast<unsigned short>(trackId), static_cast<std::uint8_t>(std::trunc(pan)));
    });
}

void MixerControllerBW::muteSectionRequested_(int index, bool value)
{
    // An index outside the current model's sections is reported and changes nothing.
    if (!mixerModel || index < 0 || index >= mixerModel->rowCount()) {
        ReportError_(
            "A section mute request was issued for a section that does not exist.", "Error Muting Section");
        return;
    }
    MixerTracksModel* tracks = mixerModel->GetSections().at(index)->GetTracksModel();
    Guarded_("Error Muting Section", [&] {
        for (int row = 0; row < tracks->rowCount(); ++row) {
            // The track is set without a section update, since the section flag came from the
            // model. The item flag is set here because SetTrackMuted_ only tells the player.
            MixerTrackItem& item = *tracks->GetItems()[static_cast<std::size_t>(row)];
            SetTrackMuted_(item.trackId, value, false);
            item.isMuted = value;
            emit tracks->dataChanged(tracks->index(row), tracks->index(row));
        }
    });
}

void MixerControllerBW::soloSectionRequested_(int index, bool value)
{
    if (!mixerModel || index < 0 || index >= mixerModel->rowCount()) {
        ReportError_(
            "A section solo request was issued for a section that does not exist.", "Error Soloing Section");
        return;
    }
    MixerTracksModel* tracks = mixerModel->GetSections().at(index)->GetTracksModel();
    Guarded_("Error Soloing Section", [&] {
        for (int row = 0; row < tracks->rowCount(); ++row) {
            MixerTrackItem& item = *tracks->GetItems()[static_cast<std::size_t>(row)];
            // Tracks already in the requested state are skipped, which avoids their full solo
            // pass.
            if (item.isSolo == value) {
                continue;
            }
            // Each call recomputes muted-by-solo for every track, so a section of n tracks makes n
            // passes over the mix.
            SetTrackSoloed_(item.trackId, value, false);
            item.isSolo = value;
            emit tracks->dataChanged(tracks->index(row), tracks->index(row));
        }
    });
}

void MixerControllerBW::SetTrackMuted_(int trackId, bool muted, bool updateSection)
{
    player->SetTrackIsMuted(static_cast<unsigned short>(trackId), muted);
    // Section requests pass false here, because their own flag is already set.
    if (!updateSection || !mixerModel) {
        return;
    }
    // A track not found in the model returns -1. The player change then stands, and no section is
    // redrawn.
    const int row = mixerModel->FindSectionOfTrack(trackId);
    if (row < 0) {
        return;
    }
    MixerSectionItem* section = mixerModel->GetSections().at(row);
    section->SetIsMuted(section->AllTracksMuted());
    emit mixerModel->dataChanged(mixerModel->index(row), mixerModel->index(row));
}

void MixerControllerBW::SetTrackSoloed_(int trackId, bool soloed, bool updateSection)
{
    player->SetTrackIsSoloed(static_cast<unsigned short>(trackId), soloed);
    // The muted-by-solo pass below runs even when updateSection is false, because any solo change
    // can alter it.
    if (!mixerModel) {
        return;
    }
    const QList<MixerSectionItem*>& sections = mixerModel->GetSections();
    // The check starts from the new value and then ORs in every modelled track's player state. It
    // is therefore true as soon as any track is soloed.
    bool anySolo = soloed;
    for (const MixerSectionItem* section : sections) {
        for (const auto& item : section->GetTracksModel()->GetItems()) {
            anySolo = anySolo || player->GetTrackIsSoloed(static_cast<unsigned short>(item->trackId));
        }
    }
    // While any track is soloed every other one is muted by it; the last solo
    // released releases them all.
    for (const MixerSectionItem* section : sections) {
        for (const auto& item : section->GetTracksModel()->GetItems()) {
            const auto id = static_cast<unsigned short>(item->trackId);
            // For example, take tracks 1, 2 and 3 with only track 2 soloed. Tracks 1 and 3 get
            // true and track 2 gets false. Unsoloing track 2 makes anySolo false and clears all
            // three.
            player->SetTrackIsMutedByOtherSolo(id, !player->GetTrackIsSoloed(id) && anySolo);
        }
    }
    if (!updateSection) {
        return;
    }
    const int row = mixerModel->FindSectionOfTrack(trackId);
    if (row < 0) {
        return;
    }
    MixerSectionItem* section = sections.at(row);
    section->SetIsSolo(section->AllTracksSoloed());
    emit mixerModel->dataChanged(mixerModel->index(row), mixerModel->index(row));
}

void MixerControllerBW::onClickVolumeSet_(double valueDB)
{
    if (!player || !std::isfinite(valueDB)) {
        return;
    }
    // Full level is the loudest the click goes.
    const double dB = std::min(valueDB, 0.0);
    // The player gets the clamped level, and the settings store the same level as a gain. For
    // example, -6 dB is stored as about 0.50, which ApplySettingsAndConnect_ reads back at the
    // next construction.
    Guarded_("Mixer Error", [&] { player->SetClickVolume(MidiVolumeFromDb(dB)); });
    if (settings) {
        settings->SetClickVolumeLinear(LinearFromDb(dB));
        // Unlike mixer saves, a failure here is reported every time. The level stays in effect
        // either way.
        if (!settings->Save()) {
            ReportError_("The click volume could not be saved in \"" + settings->GetFileName().toStdString()
                    + "\". It still plays at this level in this session.",
                "Click Volume Not Saved");
        }
    }
}

void MixerControllerBW::onTempoScaleSet_(double value)
{
    if (!player || !std::isfinite(value)) {
        return;
    }
    Guarded_("Mixer Error", [&] {
        // Converts percent to a factor: +10 gives 1.10 and -25 gives 0.75.
        player->SetTempoScale(value * 0.01 + 1.0);
        player->UpdateOnce();
    });
}

void MixerControllerBW::onTransposeSet_(double value)
{
    if (!player || !std::isfinite(value)) {
        return;
    }
    Guarded_("Mixer Error", [&] {
        // Fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2.
        player->SetTransposition(static_cast<int>(std::trunc(value)));
        player->UpdateOnce();
    });
}

void MixerControllerBW::onResetClicked_()
{
    if (!player) {
        return;
    }
    Guarded_("Mixer Error", [&] {
        // Rebuild_ reads the reset values back from the player into new lists and a new model,
        // rather than patching the existing rows.
        player->ResetMixerToDefaultSettings();
        Rebuild_();
    });
}

} // namespace mivo::qt
