import QtQuick
import QtQuick.Window

Window {
    property string label: "default"
    property string labelAtCompletion: ""
    width: 120
    height: 80
    Component.onCompleted: labelAtCompletion = label
}
