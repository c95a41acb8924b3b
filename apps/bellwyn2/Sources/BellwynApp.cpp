/*
 * Starts the shared application frame with the Bell|wyn player factory.
 */
#include "BellwynApp.h"

#include "BellwynPlayerFactory.h"

namespace mivo::qt {

BellwynApp::BellwynApp(int argc, char** argv)
    : MusicalApp(argc, argv, std::make_unique<BellwynPlayerFactory>())
{
}

} // namespace mivo::qt
