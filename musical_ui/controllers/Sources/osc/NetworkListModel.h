#pragma once

#include "DualRoledListModel.h"
#include "NetworkItem.h"

#include <mivo_core/CL/NetworkPath.h>

#include <QString>

#include <memory>
#include <vector>

namespace mivo {

// The show's OSC destinations as a list model for the OSC manager window and the
// OSC cue tool: a working copy, read from the changelog when a window opens and
// written back only when the OSC manager window is confirmed.
//
// GUI thread only.
class NetworkListModel : public DualRoledListModel {
public:
    enum NetworkRole {
        NameRole = Qt::UserRole + 4,
        IpAddressRole,
        NetworkIdRole,
        ModeRole,
        PortRole,
    };

    explicit NetworkListModel(const std::vector<CL::NetworkPath>& paths);

    // Rows should be NetworkItems.
    void AddNetwork(std::shared_ptr<DualRoleItem> item);
    // Announces that every role of `row` changed; nothing outside the list.
    void NotifyRowChanged(int row);
    // "NETWORK<n>": n from the row count upwards, the first no row uses (exact).
    QString MakeUniqueNetworkId() const;
    // The row as a destination; null outside the list.
    std::shared_ptr<NetworkItem> GetNetwork(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace mivo
