/*
 * A named mixer section that owns its track rows through a child model; its own mute and solo
 * flags are stored here and are not passed on to those rows.
 */
#include "MixerSectionItem.h"

#include "MixerTracksModel.h"

#include <algorithm>

namespace mivo::qt {

MixerSectionItem::MixerSectionItem(QObject* parent, const QString& name, const QString& tooltip)
    : QObject(parent)
    , name(name)
    , tooltip(tooltip)
    , tracksModel(new MixerTracksModel(this))
{
}

MixerSectionItem::~MixerSectionItem() = default;

bool MixerSectionItem::AllTracksMuted() const
{
    const auto& items = tracksModel->GetItems();
    // Looks at the tracks' flags only; the section's own isMuted is not consulted.
    return std::all_of(items.begin(), items.end(), [](const auto& item) { return item->isMuted; });
}

bool MixerSectionItem::AllTracksSoloed() const
{
    const auto& items = tracksModel->GetItems();
    return std::all_of(items.begin(), items.end(), [](const auto& item) { return item->isSolo; });
}

bool MixerSectionItem::HasTrack(int trackId) const
{
    const auto& items = tracksModel->GetItems();
    // False for a section without tracks.
    return std::any_of(
        items.begin(), items.end(), [trackId](const auto& item) { return item->trackId == trackId; });
}

MixerTracksModel* MixerSectionItem::GetTracksModel() const
{
    return tracksModel;
}

const QString& MixerSectionItem::GetName() const
{
    return name;
}

void MixerSectionItem::SetName(const QString& newName)
{
    name = newName;
}

const QString& MixerSectionItem::GetTooltip() const
{
    return tooltip;
}

bool MixerSectionItem::GetIsMuted() const
{
    return isMuted;
}

void MixerSectionItem::SetIsMuted(bool muted)
{
    // Stores the flag only; the section's tracks keep their own flags.
    isMuted = muted;
}

bool MixerSectionItem::GetIsSolo() const
{
    return isSolo;
}

void MixerSectionItem::SetIsSolo(bool solo)
{
    isSolo = solo;
}

} // namespace mivo::qt
