#pragma once

#include <QString>

#include <memory>
#include <string>

class Interface;
class QObject;
class QQmlEngine;
class QWindow;

namespace mivo::qt {

class InputDialogController;

// The "Unsaved Changes" prompt, shown at once: the save first ("accepted"), go
// on without saving ("cancelled"), or "Cancel" and Escape ("negated"). Closing
// the program asks it, and so does loading another version of the edits.
//
// The window is not the controller's: its holder deletes it (GetQmlObject).
namespace UnsavedChangesPrompt {

// What closing the program says, and what loading another version says.
inline const char* const kQuitText = "You have unsaved changes.  If you quit now, they will be lost forever.";
inline const char* const kLoadText
    = "You have unsaved changes.  If you load another version now, they will be lost forever.";

// What closing the program (`quitting`), or loading another version, says of
// the unsaved edits of `player`: kQuitText or kLoadText, unless no save makes
// a version now (Interface::VersionRefusingSaves): then what the accept button
// does instead, and where the edits are kept.
std::string TextFor(const Interface& player, bool quitting);

// What closing the program says while a Share runs.
inline const char* const kShareTitle = "Share in Progress";

// `owner`: the window it stands in front of (InputDialogController).
std::unique_ptr<InputDialogController> Show(const std::string& text, const QString& acceptText,
    const QString& cancelText, QObject* parent, QQmlEngine* engine, QWindow* owner = nullptr);
// The same prompt under another title.
std::unique_ptr<InputDialogController> Show(const std::string& text, const std::string& title,
    const QString& acceptText, const QString& cancelText, QObject* parent, QQmlEngine* engine,
    QWindow* owner = nullptr);

} // namespace UnsavedChangesPrompt

} // namespace mivo::qt
