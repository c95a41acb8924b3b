#pragma once

namespace mivo::qt {

// What the loaded show lets its user do. The main window controller owns the
// flags; the edit controller reads them by reference, the timeline keeps a copy
// that the main window controller overwrites when the edit permission changes.
struct Permissions {
    // False while the loaded changelog is read-only.
    bool editAllowed = false;
    bool soundEffectsAllowed = true;
};

} // namespace mivo::qt
