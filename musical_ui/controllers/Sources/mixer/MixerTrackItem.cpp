/*
 * Only constructs and destroys a track row; all its state is public fields.
 */
#include "MixerTrackItem.h"

namespace mivo::qt {

MixerTrackItem::MixerTrackItem(QObject* parent)
    : QObject(parent)
{
}

MixerTrackItem::~MixerTrackItem() = default;

} // namespace mivo::qt
