#pragma once

#include "DualRoleItem.h"

#include <QString>

namespace mivo {

// One OSC destination as the destination lists show it: its name in the first
// column and "address:port, MODE" in the second.
class NetworkItem : public DualRoleItem {
public:
    NetworkItem() = default;
    NetworkItem(QString name, QString ipAddress, QString networkId, QString mode, int port);
    ~NetworkItem() override;

    QString first() const override;
    QString second() const override;

    QString name = QStringLiteral("Network Destination");
    QString ipAddress = QStringLiteral("127.0.0.1");
    QString networkId;
    // "udp" or "tcp"
    QString mode = QStringLiteral("udp");
    int port = 8001;
};

} // namespace mivo
