/*
 * Builds message windows from FlatDialogWindow.qml. The title and text go in as initial
 * properties; then the type, checkbox and size options are set and the window is shown. A dialog
 * with a name and settings can be silenced: when the settings say it should not show, the
 * constructor leaves the window hidden. Confirming the checkbox writes that choice back. The short
 * constructor escapes its text as HTML, and Create returns a heap object.
 */
#include "DialogController.h"

#include <QVariant>

#include "AppSettings.h"
#include "DialogTypeText.h"

namespace mivo::qt {

namespace {

const QUrl kDialogWindowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/FlatDialogWindow.qml"));

QVariantMap InitialProperties(const std::string& text, const std::string& title)
{
    // The title and text reach the window when it is created, before any of the properties below
    // are set.
    return { { QStringLiteral("title"), QString::fromStdString(title) },
        { QStringLiteral("text"), QString::fromStdString(text) } };
}

// Outside text must reach the styled-text window as literal characters; the window
// itself turns the plain line breaks into breaks.
std::string EscapedMessage(const std::string& text)
{
    // For example, "a < b & c" becomes "a &lt; b &amp; c". Line breaks pass through unchanged.
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

} // namespace

DialogController::DialogController(const std::string& text, const std::string& title, int type,
    QObject* parent, QQmlEngine* engine, std::shared_ptr<mivo::AppSettings> settings, bool showCheckbox,
    const std::string& dialogName, bool makeNeverShowSecret, bool largerWindow, bool acknowledgeCheckbox,
    const std::string& okCheckboxString)
    : QmlController(engine, kDialogWindowUrl, parent, true, InitialProperties(text, title))
    , settings(std::move(settings))
    , dialogName(QString::fromStdString(dialogName))
{
    // A silenced notice keeps its window hidden and unconnected.
    if (!IsDialogWanted()) {
        // Returning here skips SetVisible, so a silenced dialog does not throw even when it has no
        // window.
        return;
    }
    QObject* window = GetQmlObject();
    if (window != nullptr) {
        window->setProperty("type", DialogTypeText(type));
        if (showCheckbox) {
            window->setProperty("showCheckbox", true);
        }
        // Connected whether or not the checkbox is shown. The slot writes a setting only when the
        // dialog has both settings and a name.
        connect(window, SIGNAL(checkboxConfirmed()), this, SLOT(onCheckboxConfirmed()));
        if (acknowledgeCheckbox) {
            window->setProperty("acknowledgeCheckbox", true);
        }
        // Always set, including the "Acknowledge" default that the other two constructors pass.
        window->setProperty("okCheckboxString", QString::fromStdString(okCheckboxString));
        if (largerWindow) {
            window->setProperty("largerWindow", true);
        }
        if (makeNeverShowSecret) {
            window->setProperty("makeNeverShowSecret", true);
        }
    }
    // Without a window this throws: the caller learns that nothing was shown.
    SetVisible(true);
}

DialogController::DialogController(
    const std::string& text, const std::string& title, int type, QObject* parent, QQmlEngine* engine)
    : DialogController(EscapedMessage(text), title, type, parent, engine, nullptr, false, std::string(),
        false, false, false, "Acknowledge")
{
}

DialogController* DialogController::Create(const std::string& text, const std::string& title, int type,
    QObject* parent, QQmlEngine* engine, std::shared_ptr<mivo::AppSettings> settings, bool showCheckbox,
    const char* dialogName)
{
    // A null dialogName becomes an empty name, which makes the dialog always wanted.
    return new DialogController(text, title, type, parent, engine, std::move(settings), showCheckbox,
        dialogName != nullptr ? std::string(dialogName) : std::string(), false, false, false, "Acknowledge");
}

bool DialogController::IsDialogWanted() const
{
    // With no settings or no name, nothing can silence the dialog.
    if (settings == nullptr || dialogName.isEmpty()) {
        return true;
    }
    return settings->GetShowDialog(dialogName);
}

void DialogController::onCheckboxConfirmed()
{
    if (settings != nullptr && !dialogName.isEmpty()) {
        // Stored as false, so from then on IsDialogWanted keeps this named dialog hidden.
        settings->SetShowDialog(dialogName, false);
    }
}

} // namespace mivo::qt
