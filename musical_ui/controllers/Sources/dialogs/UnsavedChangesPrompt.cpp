/*
 * Builds the wording of the unsaved-changes prompt and shows it as a warning InputDialogController
 * with three buttons and no text field. TextFor picks the fixed quit or load text. When a version
 * could not be read and saves are refused, it instead explains where the edits are kept. Show then
 * sets the button labels and Escape handling and makes the window visible.
 */
#include "UnsavedChangesPrompt.h"

#include "DialogTypeText.h"
#include "InputDialogController.h"

#include <mivo_player_core/Interface.h>

namespace mivo::qt::UnsavedChangesPrompt {

std::string TextFor(const Interface& player, bool quitting)
{
    const Interface::UnreadChangeLog* unread = player.VersionRefusingSaves();
    // No unread version means saving works, so the plain warning fits.
    if (unread == nullptr) {
        return quitting ? kQuitText : kLoadText;
    }
    const std::string why
        = "version " + unread->version.GetAsString() + " could not be read when the show opened";
    const std::string& kept = player.GetKeptEditsFileInUse();
    // The kept-edits file already holds edits, so the text tells the user they stay there rather
    // than warning of loss.
    if (!kept.empty() && player.KeptEditsFileHoldsEdits()) {
        return "Your edits are not saved as a version, as " + why + ". They are kept in \"" + kept
            + "\" in the show folder, which View Past Logs lists: "
            + (quitting ? "if you quit now" : "if you load another version now") + ", they stay there.";
    }
    std::string text = "You have unsaved changes, and they cannot be saved as a version now: " + why + ". "
        + (quitting ? "Save and Close" : "Save and Load")
        + " keeps them in a file of the show folder instead, " + "which View Past Logs lists. "
        + (quitting ? "If you quit" : "If you load another version") + " without saving, ";
    // With no kept file yet every edit is lost; otherwise only what changed since the last keep.
    text += kept.empty() ? "they will be lost forever."
                         : "what was edited since it was last kept in \"" + kept + "\" is lost.";
    return text;
}

std::unique_ptr<InputDialogController> Show(const std::string& text, const QString& acceptText,
    const QString& cancelText, QObject* parent, QQmlEngine* engine, QWindow* owner)
{
    return Show(text, "Unsaved Changes", acceptText, cancelText, parent, engine, owner);
}

std::unique_ptr<InputDialogController> Show(const std::string& text, const std::string& title,
    const QString& acceptText, const QString& cancelText, QObject* parent, QQmlEngine* engine, QWindow* owner)
{
    // No onAccepted callback: the caller connects the window's accepted, cancelled and negated
    // signals itself.
    auto prompt = std::make_unique<InputDialogController>(
        text, title, kDialogWarning, parent, engine, nullptr, owner);
    prompt->SetProperty(QStringLiteral("acceptButtonText"), acceptText);
    prompt->SetProperty(QStringLiteral("cancelButtonText"), cancelText);
    prompt->SetProperty(QStringLiteral("negateButtonText"), QStringLiteral("Cancel"));
    prompt->SetProperty(QStringLiteral("showNegateButton"), true);
    prompt->SetProperty(QStringLiteral("showInputField"), false);
    prompt->SetProperty(QStringLiteral("escToNegate"), true);
    prompt->SetProperty(QStringLiteral("visible"), true);
    return prompt;
}

} // namespace mivo::qt::UnsavedChangesPrompt
