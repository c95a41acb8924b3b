/*
 * Holds the output paths as a flat vector behind a Qt list model, one row per path, and serves
 * four roles that QML reads by the names roleNames gives. Every row access goes through HasRow, so
 * a row out of range reads as an empty value or a default path, and an edit to it does nothing.
 * AddOrReplacePath and RemovePathAt keep attached views in step through the begin/end insert and
 * remove calls. AddOutputPathSignal and RemoveOutputPathSignal tell listeners outside the view
 * about new, replaced and removed paths.
 */
#include "OutputPathsModel.h"

namespace mivo::qt {

namespace {

QString Text(const std::string& text)
{
    // Decodes the bytes as UTF-8 using the explicit length, so the whole string is taken even if
    // it holds a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

OutputPathsModel::OutputPathsModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Registered so a CL::OutputPath can be held in a QVariant, which setData tests for, and
    // passed through signals; the model pointer is registered under its qualified name.
    qRegisterMetaType<CL::OutputPath>("CL::OutputPath");
    qRegisterMetaType<OutputPathsModel*>("mivo::qt::OutputPathsModel*");
}

bool OutputPathsModel::HasRow(int row) const
{
    // The size_t cast happens only after the negative check, so -1 cannot wrap around to a huge
    // index.
    return row >= 0 && static_cast<std::size_t>(row) < paths.size();
}

QModelIndex OutputPathsModel::index(int row, int column, const QModelIndex& parent) const
{
    (void)parent;
    // No range check is made here; data, setData and the Path getters each test the row
    // themselves.
    return createIndex(row, column);
}

int OutputPathsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list, so any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(paths.size());
}

QVariant OutputPathsModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!HasRow(row)) {
        return {};
    }
    switch (role) {
    case PathNameRole:
        return PathName(row);
    case PathIdRole:
        return PathId(row);
    case PathDeviceNameRole:
        return PathDeviceName(row);
    case PathDeviceIdRole:
        return PathDeviceId(row);
    default:
        return {};
    }
}

bool OutputPathsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    (void)role;
    const int row = index.row();
    if (!HasRow(row) || !value.canConvert<CL::OutputPath>()) {
        return false;
    }
    paths[static_cast<std::size_t>(row)] = value.value<CL::OutputPath>();
    emit AddOutputPathSignal(paths[static_cast<std::size_t>(row)]);
    return true;
}

QHash<int, QByteArray> OutputPathsModel::roleNames() const
{
    return { { PathNameRole, "path_name" }, { PathIdRole, "path_id" },
        { PathDeviceNameRole, "path_device_name" }, { PathDeviceIdRole, "path_device_id" } };
}

QString OutputPathsModel::PathName(int row) const
{
    return HasRow(row) ? Text(paths[static_cast<std::size_t>(row)].GetName()) : QString();
}

QString OutputPathsModel::PathId(int row) const
{
    return HasRow(row) ? Text(paths[static_cast<std::size_t>(row)].GetId()) : QString();
}

QString OutputPathsModel::PathDeviceName(int row) const
{
    return HasRow(row) ? Text(paths[static_cast<std::size_t>(row)].GetDeviceName()) : QString();
}

QString OutputPathsModel::PathDeviceId(int row) const
{
    return HasRow(row) ? Text(paths[static_cast<std::size_t>(row)].GetDeviceId()) : QString();
}

void OutputPathsModel::AddOrReplacePath(const CL::OutputPath& path)
{
    for (std::size_t row = 0; row < paths.size(); ++row) {
        // The first row whose id matches exactly is the one replaced.
        if (paths[row].GetId() == path.GetId()) {
            paths[row] = path;
            const QModelIndex changed = index(static_cast<int>(row));
            emit dataChanged(changed, changed);
            return;
        }
    }
    const int row = static_cast<int>(paths.size());
    beginInsertRows(QModelIndex(), row, row);
    paths.push_back(path);
    endInsertRows();
    // Emitted after endInsertRows, so listeners already see the new row in the model.
    emit AddOutputPathSignal(path);
}

void OutputPathsModel::RemovePathAt(int row)
{
    if (!HasRow(row)) {
        return;
    }
    // Copied first so that receivers get the path while its row still exists; the row is erased
    // only after the signal.
    const CL::OutputPath removed = paths[static_cast<std::size_t>(row)];
    emit RemoveOutputPathSignal(removed);
    beginRemoveRows(QModelIndex(), row, row);
    paths.erase(paths.begin() + row);
    endRemoveRows();
}

CL::OutputPath OutputPathsModel::PathAt(int row) const
{
    return HasRow(row) ? paths[static_cast<std::size_t>(row)] : CL::OutputPath();
}

std::string OutputPathsModel::PathIdAt(int row) const
{
    return PathAt(row).GetId();
}

} // namespace mivo::qt
