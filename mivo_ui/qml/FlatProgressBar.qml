import QtQuick
import QtQuick.Controls

// Stand-in that keeps the module's type list whole; the full document comes with the progress bar.
ProgressBar {
}
