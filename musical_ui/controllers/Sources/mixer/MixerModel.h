#pragma once

#include "MixerSectionItem.h"

#include <QAbstractListModel>
#include <QList>

namespace mivo::qt {

// The sections of the mixer page. A section's mute or solo written by the view
// is stored, then turned into a request signal with the section's row; the
// controller applies it to the section's tracks.
//
// GUI thread only.
class MixerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1, // 257
        IsMutedRole,
        IsSoloRole,
        TracksModelRole,
        TooltipRole, // 261
    };

    explicit MixerModel(QObject* parent = nullptr);
    ~MixerModel() override;

    // Takes ownership (the section becomes a child); one row at the end.
    void append(MixerSectionItem* section);
    // Row of the first section holding the track; -1 when none does.
    int FindSectionOfTrack(int trackId) const;
    const QList<MixerSectionItem*>& GetSections() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void muteSectionRequested(int index, bool value);
    void soloSectionRequested(int index, bool value);

private:
    bool IsRow(const QModelIndex& index) const;

    QList<MixerSectionItem*> sections;
};

} // namespace mivo::qt
