#pragma once

#include "MixerTrackItem.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace mivo::qt {

// The track rows of one mixer section. A change the view writes is stored, then
// turned into a request signal that carries the row's track id; the controller
// carries the request out against the player.
//
// GUI thread only.
class MixerTracksModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsMutedRole = Qt::UserRole + 1, // 257
        IsSoloRole,
        VolumeScaledDbRole,
        PanRole,
        EnableMuteRole,
        EnableSoloRole,
        InstrumentRole,
        NameRole,
        InstrumentModelRole, // 265
    };

    explicit MixerTracksModel(QObject* parent);
    ~MixerTracksModel() override;

    // Takes ownership; one row at the end.
    void append(MixerTrackItem* item);
    // The rows in order. The controller writes isMuted and isSolo directly and then
    // emits dataChanged for the row itself.
    const std::vector<std::unique_ptr<MixerTrackItem>>& GetItems() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Values that are not finite (volume, pan) or not numbers are refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void instrumentTrackRequested(int trackId, int instrumentValue);
    void muteTrackRequested(int trackId, bool value);
    void panTrackRequested(int trackId, double value);
    void soloTrackRequested(int trackId, bool value);
    // A linear gain: 10^(dB / 20) of the slider's level.
    void volumeTrackRequested(int trackId, double linearValue);

private:
    bool IsRow(const QModelIndex& index) const;

    std::vector<std::unique_ptr<MixerTrackItem>> items;
};

} // namespace mivo::qt
