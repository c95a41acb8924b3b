#pragma once

#include "OffGuiWork.h"

#include <mivo_networking_http/networking/NetworkApiInterface.h>
#include <mivo_networking_http/networking/ShowCredentials.h>

#include <memory>
#include <string>

namespace mivo::qt {

// A client of the show's web service for a piece of work off the GUI thread:
// made on the piece's thread (a client belongs to the thread that made it,
// with its own network access manager) and stopped, within its poll of tens
// of milliseconds, when the piece is.
std::unique_ptr<mivo::networking::NetworkApiInterface> WebServiceClient(const std::string& baseAddress,
    const mivo::networking::ShowCredentials& credentials, int productId, const OffGuiWork::Piece& piece);

} // namespace mivo::qt
