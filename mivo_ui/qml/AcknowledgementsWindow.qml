import QtQuick
import QtQuick.Window

// Stand-in that keeps the module's type list whole; the full document comes with the acknowledgements window.
Window {
}
