import QtQuick

// Same design as BasicBevel, kept as a type of its own for the views that name it.
BasicBevel {
}
