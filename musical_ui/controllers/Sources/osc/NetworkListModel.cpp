/*
 * Holds the show's OSC destinations as NetworkItem rows built from the changelog's network paths,
 * and exposes each field through its own role. data and setData map NameRole to PortRole onto the
 * item's fields; any other role, or a row that is not a NetworkItem, goes to DualRoledListModel.
 * Edits made straight on an item, outside setData, reach views only through NotifyRowChanged.
 */
#include "NetworkListModel.h"

#include <utility>

namespace mivo {

NetworkListModel::NetworkListModel(const std::vector<CL::NetworkPath>& paths)
{
    for (const CL::NetworkPath& path : paths) {
        // Only IsTcp picks the mode text; every path not marked TCP becomes udp.
        rows.append(std::make_shared<NetworkItem>(QString::fromStdString(path.Name),
            QString::fromStdString(path.IpAddress), QString::fromStdString(path.NetworkId),
            path.IsTcp ? QStringLiteral("tcp") : QStringLiteral("udp"), path.Port));
    }
}

void NetworkListModel::AddNetwork(std::shared_ptr<DualRoleItem> item)
{
    append(std::move(item));
}

void NetworkListModel::NotifyRowChanged(int row)
{
    if (!IsRow(row)) {
        return;
    }
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

QString NetworkListModel::MakeUniqueNetworkId() const
{
    // Starts at the row count: with 3 rows the first candidate is NETWORK3, and if a row already
    // uses NETWORK3, NETWORK4 is tried next. The loop always ends, because at most rows.size() ids
    // can be taken.
    for (qsizetype n = rows.size();; ++n) {
        const QString candidate = QStringLiteral("NETWORK") + QString::number(n);
        bool taken = false;
        for (qsizetype row = 0; row < rows.size() && !taken; ++row) {
            const std::shared_ptr<NetworkItem> item = GetNetwork(static_cast<int>(row));
            // The whole list is scanned for each candidate, so ids a user typed by hand are
            // avoided too.
            taken = item != nullptr && item->networkId == candidate;
        }
        if (!taken) {
            return candidate;
        }
    }
}

std::shared_ptr<NetworkItem> NetworkListModel::GetNetwork(int row) const
{
    if (!IsRow(row)) {
        return nullptr;
    }
    // Also null for a row holding some other DualRoleItem, since the cast then fails.
    return std::dynamic_pointer_cast<NetworkItem>(rows.at(row));
}

QVariant NetworkListModel::data(const QModelIndex& index, int role) const
{
    if (!IsRow(index.row())) {
        return {};
    }
    const std::shared_ptr<NetworkItem> item = GetNetwork(index.row());
    if (item == nullptr) {
        return DualRoledListModel::data(index, role);
    }
    switch (role) {
    case NameRole:
        return item->name;
    case IpAddressRole:
        return item->ipAddress;
    case NetworkIdRole:
        return item->networkId;
    case ModeRole:
        return item->mode;
    case PortRole:
        return item->port;
    default:
        return DualRoledListModel::data(index, role);
    }
}

bool NetworkListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!IsRow(index.row())) {
        return false;
    }
    const std::shared_ptr<NetworkItem> item = GetNetwork(index.row());
    // The range test relies on the five roles being consecutive values; every other role goes to
    // the base class unchanged.
    if (item == nullptr || role < NameRole || role > PortRole) {
        return DualRoledListModel::setData(index, value, role);
    }
    switch (role) {
    case NameRole:
        item->name = value.toString();
        break;
    case IpAddressRole:
        item->ipAddress = value.toString();
        break;
    case NetworkIdRole:
        item->networkId = value.toString();
        break;
    case ModeRole:
        item->mode = value.toString();
        break;
    // Only PortRole reaches here; toInt gives 0 for text that is not a number, and no port range
    // is checked.
    default:
        item->port = value.toInt();
        break;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QHash<int, QByteArray> NetworkListModel::roleNames() const
{
    QHash<int, QByteArray> names = DualRoledListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(IpAddressRole, "ipAddress");
    names.insert(NetworkIdRole, "networkId");
    names.insert(ModeRole, "mode");
    names.insert(PortRole, "port");
    return names;
}

} // namespace mivo
