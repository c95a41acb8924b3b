/*
 * Presents one section's track rows to the view by role and turns the view's edits into player
 * requests. setData checks the row and the value, stores the value in the row, emits the matching
 * request signal with the row's track id, and then emits dataChanged for that role. The enable
 * flags and the name are stored without any request.
 */
#include "MixerTracksModel.h"

#include "StringValueListModel.h"

#include <cmath>

namespace mivo::qt {

namespace {

// A real-number value the view wrote; false for text or a value that is not finite.
bool ReadFinite(const QVariant& value, double& out)
{
    bool ok = false;
    out = value.toDouble(&ok);
    return ok && std::isfinite(out);
}

} // namespace

MixerTracksModel::MixerTracksModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Registers the pointer types so the instrumentModel role and this model can travel to QML
    // inside a QVariant.
    qRegisterMetaType<StringValueListModel*>();
    qRegisterMetaType<MixerTracksModel*>();
}

MixerTracksModel::~MixerTracksModel() = default;

void MixerTracksModel::append(MixerTrackItem* item)
{
    const int row = static_cast<int>(items.size());
    beginInsertRows(QModelIndex(), row, row);
    items.emplace_back(item);
    endInsertRows();
}

const std::vector<std::unique_ptr<MixerTrackItem>>& MixerTracksModel::GetItems() const
{
    return items;
}

int MixerTracksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(items.size());
}

bool MixerTracksModel::IsRow(const QModelIndex& index) const
{
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() >= 0
        && index.row() < static_cast<int>(items.size());
}

QVariant MixerTracksModel::data(const QModelIndex& index, int role) const
{
    if (!IsRow(index)) {
        return {};
    }
    const MixerTrackItem& item = *items[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IsMutedRole:
        return item.isMuted;
    case IsSoloRole:
        return item.isSolo;
    case VolumeScaledDbRole:
        return static_cast<double>(item.volumeScaledDb);
    case PanRole:
        return static_cast<double>(item.pan);
    case EnableMuteRole:
        return item.enableMute;
    case EnableSoloRole:
        return item.enableSolo;
    case InstrumentRole:
        return item.instrument;
    case NameRole:
        return item.name;
    case InstrumentModelRole:
        // A choice list that is not a StringValueListModel comes through as a null pointer.
        return QVariant::fromValue(qobject_cast<StringValueListModel*>(item.instrumentModel));
    default:
        return {};
    }
}

bool MixerTracksModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!IsRow(index)) {
        return false;
    }
    MixerTrackItem& item = *items[static_cast<std::size_t>(index.row())];
    double number = 0.0;
    switch (role) {
    case IsMutedRole:
        item.isMuted = value.toBool();
        // The request carries the track id and not the row, so a row whose id was never set sends
        // -1.
        emit muteTrackRequested(item.trackId, item.isMuted);
        break;
    case IsSoloRole:
        item.isSolo = value.toBool();
        emit soloTrackRequested(item.trackId, item.isSolo);
        break;
    case VolumeScaledDbRole:
        // Below 0 the level has no logarithm.
        if (!ReadFinite(value, number) || number < 0.0) {
            return false;
        }
        item.volumeScaledDb = static_cast<float>(number);
        // The slider level becomes dB as 25·ln(level), and dB becomes gain as 10^(dB/20). Level
        // 1.0 gives 0 dB and gain 1.0; level 0 gives a logarithm of -infinity and gain 0, which is
        // silence. The stored float is used, so the request matches what data() reports.
        emit volumeTrackRequested(
            item.trackId, std::pow(10.0, 25.0 * std::log(static_cast<double>(item.volumeScaledDb)) / 20.0));
        break;
    case PanRole:
        // Any finite number is accepted and stored as it is.
        if (!ReadFinite(value, number)) {
            return false;
        }
        item.pan = static_cast<float>(number);
        emit panTrackRequested(item.trackId, static_cast<double>(item.pan));
        break;
    case EnableMuteRole:
        item.enableMute = value.toBool();
        break;
    case EnableSoloRole:
        item.enableSolo = value.toBool();
        break;
    case InstrumentRole: {
        bool ok = false;
        // A string of digits such as "12" converts; text that is not a whole number refuses the
        // write and leaves the row unchanged.
        const int instrument = value.toInt(&ok);
        if (!ok) {
            return false;
        }
        item.instrument = instrument;
        emit instrumentTrackRequested(item.trackId, item.instrument);
        break;
    }
    case NameRole:
        item.name = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QHash<int, QByteArray> MixerTracksModel::roleNames() const
{
    return {
        { IsMutedRole, "isMuted" },
        { IsSoloRole, "isSolo" },
        { VolumeScaledDbRole, "volumeScaledDb" },
        { PanRole, "pan" },
        { EnableMuteRole, "enableMute" },
        { EnableSoloRole, "enableSolo" },
        { InstrumentRole, "instrument" },
        { NameRole, "name" },
        { InstrumentModelRole, "instrumentModel" },
    };
}

} // namespace mivo::qt
