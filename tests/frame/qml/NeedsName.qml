import QtQuick

Item {
    required property string name
}
