#pragma once

#include <QString>

#include <memory>
#include <string>

#include "QmlController.h"

namespace mivo {
class AppSettings;
}

namespace mivo::qt {

// A message window (error, warning or information) of the widget module. A dialog
// with a name and settings can be silenced by its user ("Do not show again"); the
// choice is kept in the settings group "Dialogs" and such a dialog is then created
// but never shown. The controller owns its window: deleting the controller closes
// and deletes it.
//
// Markup: the window renders its message as styled text (links, bold, line
// breaks, images). The two constructors differ in what they expect:
// - The short constructor carries messages from anywhere in the program,
//   exception texts and web-service answers among them. It escapes the text, so
//   whatever the message holds is shown literally and never fetched or followed.
// - The full constructor (and Create) is for the program's own notices, whose
//   links and line breaks are part of the text; their callers must escape any
//   outside text they put into them.
// Titles are always shown as plain text.
//
// GUI thread only.
class DialogController : public QmlController {
    Q_OBJECT
public:
    DialogController(const std::string& text, const std::string& title, int type, QObject* parent,
        QQmlEngine* engine, std::shared_ptr<mivo::AppSettings> settings, bool showCheckbox,
        const std::string& dialogName, bool makeNeverShowSecret, bool largerWindow, bool acknowledgeCheckbox,
        const std::string& okCheckboxString, bool blocking = true);
    // Unless `blocking`, the window leaves the program usable while it shows
    // (no modality). Either way its title bar carries its heading.
    DialogController(const std::string& text, const std::string& title, int type, QObject* parent,
        QQmlEngine* engine, bool blocking = true);

    // A notice whose "Do not show again" choice is remembered under `dialogName`.
    static DialogController* Create(const std::string& text, const std::string& title, int type,
        QObject* parent, QQmlEngine* engine, std::shared_ptr<mivo::AppSettings> settings, bool showCheckbox,
        const char* dialogName);

    bool IsDialogWanted() const;

public slots:
    void onCheckboxConfirmed();

private:
    std::shared_ptr<mivo::AppSettings> settings;
    QString dialogName;
};

} // namespace mivo::qt
