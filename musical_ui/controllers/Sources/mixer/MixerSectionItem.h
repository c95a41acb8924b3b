#pragma once

#include <QObject>
#include <QString>

namespace mivo::qt {

class MixerTracksModel;

// One section of the mixer page ("Instruments", "Vocal Parts") with its track
// rows, which it owns as a child model.
//
// GUI thread only.
class MixerSectionItem : public QObject {
    Q_OBJECT
public:
    MixerSectionItem(QObject* parent, const QString& name, const QString& tooltip);
    ~MixerSectionItem() override;

    // True when every track row has the flag; also for a section without tracks.
    bool AllTracksMuted() const;
    bool AllTracksSoloed() const;
    bool HasTrack(int trackId) const;
    MixerTracksModel* GetTracksModel() const;

    const QString& GetName() const;
    void SetName(const QString& name);
    const QString& GetTooltip() const;
    bool GetIsMuted() const;
    void SetIsMuted(bool muted);
    bool GetIsSolo() const;
    void SetIsSolo(bool solo);

private:
    QString name;
    QString tooltip;
    bool isMuted = false;
    bool isSolo = false;
    MixerTracksModel* tracksModel = nullptr;
};

} // namespace mivo::qt
