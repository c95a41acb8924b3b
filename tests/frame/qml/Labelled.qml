import QtQuick

Item {
    property string label: "default"
    property string labelAtCompletion: ""
    x: 100
    width: 50
    Component.onCompleted: labelAtCompletion = label
}
