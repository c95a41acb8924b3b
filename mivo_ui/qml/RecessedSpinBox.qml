import QtQuick

// Stand-in that keeps the module's type list whole; the full document comes with the recessed spin box.
Item {
}
