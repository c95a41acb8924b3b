/*
 * Makes a web-service client with the show's credentials, which stops when the piece's stop flag
 * is set.
 */
#include "WebServiceClient.h"

namespace mivo::qt {

std::unique_ptr<mivo::networking::NetworkApiInterface> WebServiceClient(const std::string& baseAddress,
    const mivo::networking::ShowCredentials& credentials, int productId, const OffGuiWork::Piece& piece)
{
    auto client = std::make_unique<mivo::networking::NetworkApiInterface>(baseAddress);
    client->SetCredentials(credentials, productId);
    client->SetCancelFlag(&piece.StopFlag());
    return client;
}

} // namespace mivo::qt
