/*
 * Lists the mixer sections as rows for the view. Each row answers name, mute, solo, tooltip and
 * its track model by role. A write to mute or solo updates the section, raises a request signal
 * with the row, and then emits dataChanged for that role alone.
 */
#include "MixerModel.h"

#include "MixerTracksModel.h"

namespace mivo::qt {

MixerModel::MixerModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Registers the pointer types with Qt's meta-type system, so the tracksModel role can hand
    // them to QML inside a QVariant.
    qRegisterMetaType<MixerTracksModel*>();
    qRegisterMetaType<MixerModel*>();
}

MixerModel::~MixerModel() = default;

void MixerModel::append(MixerSectionItem* section)
{
    const int row = static_cast<int>(sections.size());
    beginInsertRows(QModelIndex(), row, row);
    // The model becomes the section's parent, so the section is deleted with the model.
    section->setParent(this);
    sections.append(section);
    endInsertRows();
}

int MixerModel::FindSectionOfTrack(int trackId) const
{
    // Scans linearly in row order, so a track found in two sections yields the lower row.
    for (int row = 0; row < sections.size(); ++row) {
        if (sections[row]->HasTrack(trackId)) {
            return row;
        }
    }
    return -1;
}

const QList<MixerSectionItem*>& MixerModel::GetSections() const
{
    return sections;
}

int MixerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(sections.size());
}

bool MixerModel::IsRow(const QModelIndex& index) const
{
    // Only top-level cells of column 0 inside the list count; any other index reads empty and
    // refuses writes.
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() >= 0
        && index.row() < sections.size();
}

QVariant MixerModel::data(const QModelIndex& index, int role) const
{
    if (!IsRow(index)) {
        return {};
    }
    const MixerSectionItem& section = *sections[index.row()];
    switch (role) {
    case NameRole:
        return section.GetName();
    case IsMutedRole:
        return section.GetIsMuted();
    case IsSoloRole:
        return section.GetIsSolo();
    case TracksModelRole:
        return QVariant::fromValue(section.GetTracksModel());
    case TooltipRole:
        return section.GetTooltip();
    default:
        return {};
    }
}

bool MixerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!IsRow(index)) {
        return false;
    }
    MixerSectionItem& section = *sections[index.row()];
    switch (role) {
    case NameRole:
        section.SetName(value.toString());
        break;
    case IsMutedRole:
        section.SetIsMuted(value.toBool());
        // The request carries the value just stored, so the signal and the row agree.
        emit muteSectionRequested(index.row(), section.GetIsMuted());
        break;
    case IsSoloRole:
        section.SetIsSolo(value.toBool());
        emit soloSectionRequested(index.row(), section.GetIsSolo());
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QHash<int, QByteArray> MixerModel::roleNames() const
{
    return {
        { NameRole, "name" },
        { IsMutedRole, "isMuted" },
        { IsSoloRole, "isSolo" },
        { TracksModelRole, "tracksModel" },
        { TooltipRole, "tooltip" },
    };
}

} // namespace mivo::qt
