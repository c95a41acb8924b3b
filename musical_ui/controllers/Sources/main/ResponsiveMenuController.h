#pragma once

#include <QString>
#include <QUrl>

#include "QmlController.h"

namespace mivo::qt {

// The main window's menu: hands the product's switches to the menu view, passes
// the view's commands on as its own signals for the main window's controller and
// feeds back which editing commands are possible. Wraps the view; never owns it.
//
// GUI thread only.
class ResponsiveMenuController : public QmlController {
    Q_OBJECT
public:
    ResponsiveMenuController(bool showAudioManager, const QString& appName, QObject* menu, QQmlEngine* engine,
        bool oscEnabled, bool showPerformanceEssentials);

signals:
    void midiCommandsClicked();
    void oscManagerClicked();
    void audioManagerClicked();
    void performanceEssentialsClicked();
    void UndoRequested();
    void RedoRequested();
    void DeleteRequested();
    void PlayPauseRequested();
    void StopRequested();
    void ContinuePlayRequested();
    void JumpToBarStartRequested();
    void SeekNextMarkerRequested();
    void SeekPrevMarkerRequested();
    void SeekNextBarRequested();
    void SeekPrevBarRequested();
    void ZoomInRequested();
    void ZoomOutRequested();
    void ViewPastLogsRequested();
    void ExportChangelogClicked(QUrl path);
    void getLatestChangelogClicked();
    void shareRequested();
    void saveRequested();
    void selectAllRequested();

public slots:
    void UpdateUndoRedoState(bool canUndo, bool canRedo, bool canSave, bool canShare);
    // The menu's own edit permission comes from the main window; this serves a
    // native menu bar, which this program does not have.
    void SetAdminPermission(bool admin);
    void AboutClicked_();

private:
    QString appName;
};

} // namespace mivo::qt
