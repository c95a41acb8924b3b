/*
 * Wraps the QML menu object. The constructor copies the product switches and app name onto its
 * properties and relays its QML signals as this controller's own. UpdateUndoRedoState later pushes
 * the editing state back as properties. Everything goes through string-based SIGNAL/SLOT
 * connections and dynamic properties, so a renamed QML signal or property breaks only at run time.
 * Qt logs a failed connection, and setProperty on an unknown name adds a dynamic property instead
 * of failing. About is the one command handled here rather than relayed.
 */
#include "ResponsiveMenuController.h"

#include <QMetaObject>
#include <QVariant>

namespace mivo::qt {

ResponsiveMenuController::ResponsiveMenuController(bool showAudioManager, const QString& appName,
    QObject* menu, QQmlEngine* engine, bool oscEnabled, bool showPerformanceEssentials)
    : QmlController(menu, engine)
    , appName(appName)
{
    // With no menu object nothing is wired, and the later calls also check for null before
    // touching the menu.
    if (menu == nullptr) {
        return;
    }
    menu->setProperty("showAudioManager", showAudioManager);
    menu->setProperty("oscEnabled", oscEnabled);
    menu->setProperty("showPerformanceEssentials", showPerformanceEssentials);
    menu->setProperty("appName", appName);

    // Every other command is a signal-to-signal connection under the header's name, for example
    // playPause becomes PlayPauseRequested.
    connect(menu, SIGNAL(aboutClicked()), this, SLOT(AboutClicked_()));
    connect(menu, SIGNAL(performanceEssentialsClicked()), this, SIGNAL(performanceEssentialsClicked()));
    connect(menu, SIGNAL(midiCommandsClicked()), this, SIGNAL(midiCommandsClicked()));
    connect(menu, SIGNAL(oscManagerClicked()), this, SIGNAL(oscManagerClicked()));
    connect(menu, SIGNAL(audioManagerClicked()), this, SIGNAL(audioManagerClicked()));
    connect(menu, SIGNAL(playPause()), this, SIGNAL(PlayPauseRequested()));
    connect(menu, SIGNAL(stop()), this, SIGNAL(StopRequested()));
    connect(menu, SIGNAL(continuePlay()), this, SIGNAL(ContinuePlayRequested()));
    connect(menu, SIGNAL(nextMarker()), this, SIGNAL(SeekNextMarkerRequested()));
    connect(menu, SIGNAL(previousMarker()), this, SIGNAL(SeekPrevMarkerRequested()));
    connect(menu, SIGNAL(nextBar()), this, SIGNAL(SeekNextBarRequested()));
    connect(menu, SIGNAL(previousBar()), this, SIGNAL(SeekPrevBarRequested()));
    connect(menu, SIGNAL(zoomIn()), this, SIGNAL(ZoomInRequested()));
    connect(menu, SIGNAL(zoomOut()), this, SIGNAL(ZoomOutRequested()));
    connect(menu, SIGNAL(deleteSelected()), this, SIGNAL(DeleteRequested()));
    connect(menu, SIGNAL(undo()), this, SIGNAL(UndoRequested()));
    connect(menu, SIGNAL(redo()), this, SIGNAL(RedoRequested()));
    connect(menu, SIGNAL(getLatestLogClicked()), this, SIGNAL(getLatestChangelogClicked()));
    connect(menu, SIGNAL(saveClicked()), this, SIGNAL(saveRequested()));
    connect(menu, SIGNAL(shareClicked()), this, SIGNAL(shareRequested()));
    connect(menu, SIGNAL(selectAll()), this, SIGNAL(selectAllRequested()));
}

void ResponsiveMenuController::UpdateUndoRedoState(bool canUndo, bool canRedo, bool canSave, bool canShare)
{
    if (QObject* menu = GetQmlObject()) {
        menu->setProperty("canUndo", canUndo);
        menu->setProperty("canRedo", canRedo);
        menu->setProperty("canSave", canSave);
        menu->setProperty("canShare", canShare);
    }
}

void ResponsiveMenuController::SetAdminPermission(bool /*admin*/) { }

void ResponsiveMenuController::AboutClicked_()
{
    QObject* menu = GetQmlObject();
    if (menu == nullptr) {
        return;
    }
    // The about window is read as a QObject* from the menu's aboutWindow property. When that is
    // missing or null the click does nothing. open is invoked by name, so the window must provide
    // an invokable open().
    if (auto* about = menu->property("aboutWindow").value<QObject*>()) {
        QMetaObject::invokeMethod(about, "open");
    }
}

} // namespace mivo::qt
