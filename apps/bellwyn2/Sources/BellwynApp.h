#pragma once

#include "MusicalApp.h"

namespace mivo::qt {

// The Bell|wyn program: the application frame run with this product's description.
class BellwynApp : public MusicalApp {
public:
    // Runs the whole program (see MusicalApp).
    BellwynApp(int argc, char** argv);
};

} // namespace mivo::qt
