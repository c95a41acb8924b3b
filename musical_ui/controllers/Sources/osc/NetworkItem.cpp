#include "NetworkItem.h"

#include <utility>

namespace mivo {

NetworkItem::NetworkItem(QString name_, QString ipAddress_, QString networkId_, QString mode_, int port_)
    : name(std::move(name_))
    , ipAddress(std::move(ipAddress_))
    , networkId(std::move(networkId_))
    , mode(std::move(mode_))
    , port(port_)
{
}

NetworkItem::~NetworkItem() = default;

QString NetworkItem::first() const
{
    return name;
}

QString NetworkItem::second() const
{
    return ipAddress + QLatin1Char(':') + QString::number(port) + QStringLiteral(", ") + mode.toUpper();
}

} // namespace mivo
