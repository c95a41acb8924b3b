#pragma once

#include "QmlController.h"

#include <mivo_core/cmn/MivoEvent.h>

class QQmlApplicationEngine;
class QQuickItem;

namespace mivo::qt {

class EditModel;

// Drives the edit bar: which of Edit, Delete, Undo, Redo, Save and Share are
// enabled, what their clicks mean, and the edit model's save and share flags with
// their event-bus notices. The save itself belongs to the main controller, which
// hears the same click.
//
// GUI thread only.
class TimelineEditController : public QmlController {
    Q_OBJECT
public:
    TimelineEditController(
        EditModel* editModel, QQuickItem* editBar, QQmlApplicationEngine* engine, bool editPermission);
    ~TimelineEditController() override;

    // Undo, Redo, Save and Share from the editor and the flags, then the signal.
    void UpdateButtons();
    // Edit and Delete: only with the permission and a selected event.
    void UpdateEditButtons();
    void SetNeedsSaveAndUpload();
    void ClearNeedsSave();
    void ClearNeedsUpload();
    void SetNeedsUpload();
    void ClearNeedsSaveAndUpload();
    void SetSaveEnabled(bool enabled);

signals:
    void EditButtonSignal(cmn::MivoEvent* event);
    void UndoRedoStateUpdated(bool canUndo, bool canRedo, bool canSave, bool canShare);
    void DeleteRequested();
    void UndoRequested();
    void RedoRequested();

public slots:
    void OnAdminPermissionSet(bool admin);
    void OnEditButton_();
    void OnSaveButton_();
    void OnSaveAndUploadButton_();

private:
    void NotifyNeedsSave();
    void NotifyNeedsUpload();
    void MarkNeedsSaveAndUpload(bool needed);

    EditModel* editModel = nullptr;
    bool editPermission = false;
    QQuickItem* editButton = nullptr;
    QQuickItem* deleteButton = nullptr;
    QQuickItem* undoButton = nullptr;
    QQuickItem* redoButton = nullptr;
    QQuickItem* saveButton = nullptr;
    QQuickItem* shareButton = nullptr;
};

} // namespace mivo::qt

// Carried by EditButtonSignal (and queued or spied on by name).
Q_DECLARE_METATYPE(cmn::MivoEvent*)
