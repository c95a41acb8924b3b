#pragma once

#include <QObject>
#include <QString>

namespace mivo::qt {

// One track row of the mixer page: what the page shows of a track. The fields
// are display state only; the player holds the real settings.
//
// GUI thread only.
class MixerTrackItem : public QObject {
    Q_OBJECT
public:
    explicit MixerTrackItem(QObject* parent = nullptr);
    ~MixerTrackItem() override;

    QString name;
    // The player's 16-bit track id; -1 until set.
    int trackId = -1;
    bool isMuted = false;
    bool isSolo = false;
    // Slider position exp(dB / 25); 1.0 is 0 dB.
    float volumeScaledDb = 1.0f;
    // -1 (left) to 1 (right).
    float pan = 0.0f;
    bool enableMute = true;
    bool enableSolo = true;
    // General MIDI program (or drum kit) number.
    int instrument = 0;
    // The choice list the instrument picker offers; not owned.
    QObject* instrumentModel = nullptr;
};

} // namespace mivo::qt
