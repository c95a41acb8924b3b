#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <string>

class QQmlEngine;
class QWindow;

namespace mivo::qt {

// A prompt of the widget module (title, text, optional text field, up to three
// buttons), shown at once. OK hands the field's content to `onAccepted`; the
// other answers (the window's `cancelled()` and `negated()`) are for the user to
// connect on the window itself. Its title bar carries its heading.
//
// The window is not owned: whoever keeps the controller deletes the window
// (GetQmlObject) when done with it. Title, text and answer are plain text.
//
// GUI thread only.
class InputDialogController : public QObject {
    Q_OBJECT
public:
    // `owner`: the window the prompt belongs to, which it stands in front of
    // (the window manager keeps it there); null for a prompt of no window.
    InputDialogController(const std::string& text, const std::string& title, int type, QObject* parent,
        QQmlEngine* engine, std::function<void(std::string)> onAccepted, QWindow* owner = nullptr);

    // Null when the window could not be created.
    QObject* GetQmlObject() const;
    // Sets any property of the window; does nothing without a window.
    void SetProperty(const QString& name, const QVariant& value);

public slots:
    void accepted();

private:
    // Guarded: the user deletes the window when it likes.
    QPointer<QObject> window;
    std::function<void(std::string)> onAccepted;
};

} // namespace mivo::qt
