import QtQuick

// Stand-in that keeps the module's type list whole; the full document comes with the plain text box.
Rectangle {
}
