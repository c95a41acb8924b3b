#include "DialogController.h"

#include <QScreen>
#include <QVariant>
#include <QWindow>

#include "AppSettings.h"
#include "BringToFront.h"
#include "DialogTypeText.h"
#include "HeadingTitle.h"

namespace mivo::qt {

namespace {

const QUrl kDialogWindowUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/FlatDialogWindow.qml"));

QVariantMap InitialProperties(const std::string& text, const std::string& title, bool blocking)
{
    QVariantMap properties { { QStringLiteral("title"), QString::fromStdString(title) },
        { QStringLiteral("text"), QString::fromStdString(text) } };
    if (!blocking) {
        properties.insert(QStringLiteral("modality"), QVariant::fromValue(Qt::NonModal));
    }
    return properties;
}

// Outside text must reach the styled-text window as literal characters; the window
// itself turns the plain line breaks into breaks.
std::string EscapedMessage(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

} // namespace

DialogController::DialogController(const std::string& text, const std::string& title, int type,
    QObject* parent, QQmlEngine* engine, std::shared_ptr<mivo::AppSettings> settings, bool showCheckbox,
    const std::string& dialogName, bool makeNeverShowSecret, bool largerWindow, bool acknowledgeCheckbox,
    const std::string& okCheckboxString, bool blocking)
    : QmlController(engine, kDialogWindowUrl, parent, true, InitialProperties(text, title, blocking))
    , settings(std::move(settings))
    , dialogName(QString::fromStdString(dialogName))
{
    // A silenced notice keeps its window hidden and unconnected.
    if (!IsDialogWanted()) {
        return;
    }
    QObject* window = GetQmlObject();
    if (window != nullptr) {
        window->setProperty("type", DialogTypeText(type));
        if (showCheckbox) {
            window->setProperty("showCheckbox", true);
        }
        connect(window, SIGNAL(checkboxConfirmed()), this, SLOT(onCheckboxConfirmed()));
        if (acknowledgeCheckbox) {
            window->setProperty("acknowledgeCheckbox", true);
        }
        window->setProperty("okCheckboxString", QString::fromStdString(okCheckboxString));
        if (largerWindow) {
            window->setProperty("largerWindow", true);
        }
        if (makeNeverShowSecret) {
            window->setProperty("makeNeverShowSecret", true);
        }
        // Its title bar, a task bar and a window list name it by its heading.
        ShowHeadingAsTitle(window);
        // A message of no window of ours (the program shows nothing else) stands
        // on its own: a dialog without a window would belong to an invisible one
        // the window system keeps for the program. It is all the program shows
        // and waits on: it stays above other programs' windows, so that one
        // mapped after it (another copy's main window still opening) does not
        // hide it.
        // Centred on the screen, as a dialog would be (a window manager may put
        // an ordinary window in a corner).
        if (auto* asWindow = qobject_cast<QWindow*>(window); asWindow != nullptr && parent == nullptr) {
            asWindow->setFlags(
                (asWindow->flags() & ~Qt::WindowType_Mask) | Qt::Window | Qt::WindowStaysOnTopHint);
            if (const QScreen* screen = asWindow->screen()) {
                const QPoint centre = screen->availableGeometry().center();
                asWindow->setPosition(centre - QPoint(asWindow->width() / 2, asWindow->height() / 2));
            }
        }
    }
    // Without a window this throws: the caller learns that nothing was shown.
    SetVisible(true);
    if (parent == nullptr) {
        // The window the user just asked for: in front of what they work in.
        BringToFront(qobject_cast<QWindow*>(window));
    }
}

DialogController::DialogController(const std::string& text, const std::string& title, int type,
    QObject* parent, QQmlEngine* engine, bool blocking)
    : DialogController(EscapedMessage(text), title, type, parent, engine, nullptr, false, std::string(),
        false, false, false, "Acknowledge", blocking)
{
}

DialogController* DialogController::Create(const std::string& text, const std::string& title, int type,
    QObject* parent, QQmlEngine* engine, std::shared_ptr<mivo::AppSettings> settings, bool showCheckbox,
    const char* dialogName)
{
    return new DialogController(text, title, type, parent, engine, std::move(settings), showCheckbox,
        dialogName != nullptr ? std::string(dialogName) : std::string(), false, false, false, "Acknowledge");
}

bool DialogController::IsDialogWanted() const
{
    if (settings == nullptr || dialogName.isEmpty()) {
        return true;
    }
    return settings->GetShowDialog(dialogName);
}

void DialogController::onCheckboxConfirmed()
{
    if (settings != nullptr && !dialogName.isEmpty()) {
        settings->SetShowDialog(dialogName, false);
    }
}

} // namespace mivo::qt
