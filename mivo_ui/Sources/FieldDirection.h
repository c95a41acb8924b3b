#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mivo::ui {

// The window reads left to right, and so do the fields a number is typed
// into. A text field takes its direction from its text, and counts the digits
// of Arabic script as right to left: "-٢" would show as "٢-", its minus sign
// last and pushed to the field's right side.
//
// GUI thread only.
class FieldDirection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Lays the field (a TextInput or TextField) out left to right from now on,
    // whatever its text holds, aligned as the window reads where its alignment
    // is not set; anything else is left alone.
    Q_INVOKABLE void leftToRight(QQuickItem* field) const;
};

} // namespace mivo::ui
