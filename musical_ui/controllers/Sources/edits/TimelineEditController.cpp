/*
 * Wraps the edit bar's QML buttons. At construction it looks up six button items from the bar's
 * properties and routes each click either to one of its own slots or straight on as one of its
 * signals. Whether a button is enabled comes from the permission flag, the editor's undo and redo
 * availability, and the edit model's needsSave and needsUpload flags. Every flag change follows
 * the same order: write the model flag, send its dispatcher notice, then run UpdateButtons.
 */
#include "TimelineEditController.h"

#include "EditModel.h"
#include "ShowManager.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QVariant>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/notify/CallbackDispatcher.h>

namespace mivo::qt {

namespace {

// A missing bar or property gives null, and Enable skips nulls, so every later call works with a
// bar that lacks some controls.
QQuickItem* Control(QObject* bar, const char* property)
{
    return bar != nullptr ? bar->property(property).value<QQuickItem*>() : nullptr;
}

void Enable(QQuickItem* item, bool enabled)
{
    if (item != nullptr) {
        item->setEnabled(enabled);
    }
}

} // namespace

TimelineEditController::TimelineEditController(
    EditModel* editModel, QQuickItem* editBar, QQmlApplicationEngine* engine, bool editPermission)
    : QmlController(editBar, engine)
    , editModel(editModel)
    , editPermission(editPermission)
    , editButton(Control(editBar, "editButtonControl"))
    , deleteButton(Control(editBar, "deleteButtonControl"))
    , undoButton(Control(editBar, "undoButtonControl"))
    , redoButton(Control(editBar, "redoButtonControl"))
    , saveButton(Control(editBar, "saveControl"))
    , shareButton(Control(editBar, "shareControl"))
{
    // Runs before the connections so Edit and Delete start out matching the permission and
    // selection; the other four keep their QML state until UpdateButtons runs.
    UpdateEditButtons();
    if (editBar != nullptr) {
        connect(editBar, SIGNAL(editButton()), this, SLOT(OnEditButton_()));
        // Delete, Undo and Redo are forwarded signal to signal; their handling happens wherever
        // those signals are connected.
        connect(editBar, SIGNAL(deleteButton()), this, SIGNAL(DeleteRequested()));
        connect(editBar, SIGNAL(undoButton()), this, SIGNAL(UndoRequested()));
        connect(editBar, SIGNAL(redoButton()), this, SIGNAL(RedoRequested()));
        connect(editBar, SIGNAL(saveButton()), this, SLOT(OnSaveButton_()));
        connect(editBar, SIGNAL(shareButton()), this, SLOT(OnSaveAndUploadButton_()));
    }
}

TimelineEditController::~TimelineEditController()
{
    // Drops any dispatcher callbacks registered with this object as target, so none is delivered
    // to it after destruction.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

void TimelineEditController::OnAdminPermissionSet(bool admin)
{
    editPermission = admin;
    // The permission gates both button groups, so both are refreshed.
    UpdateButtons();
    UpdateEditButtons();
}

void TimelineEditController::OnEditButton_()
{
    // The receivers only read the event; the signal's type is the one they take.
    emit EditButtonSignal(const_cast<cmn::MivoEvent*>(editModel->selectedEvent));
}

void TimelineEditController::OnSaveButton_()
{
    // Save is only disabled here. UpdateButtons enables it again whenever it runs with needsSave
    // and the permission both true.
    Enable(saveButton, false);
}

void TimelineEditController::OnSaveAndUploadButton_()
{
    // Share also disables Save, not Share itself.
    Enable(saveButton, false);
}

void TimelineEditController::UpdateButtons()
{
    // With no show manager or no editor, nothing changes and no signal goes out, so the buttons
    // keep whatever state they had.
    if (editModel->showManager == nullptr) {
        return;
    }
    const CL::Editor* editor = editModel->showManager->GetEditor();
    if (editor == nullptr) {
        return;
    }
    // The permission gates all four: for example, CanUndo true without permission still leaves
    // Undo disabled.
    const bool canRedo = editor->CanRedo() && editPermission;
    const bool canUndo = editor->CanUndo() && editPermission;
    const bool canSave = editModel->needsSave && editPermission;
    const bool canShare = editModel->needsUpload && editPermission;
    Enable(redoButton, canRedo);
    Enable(undoButton, canUndo);
    Enable(saveButton, canSave);
    Enable(shareButton, canShare);
    // Carries the same four values the buttons just got, so other listeners can mirror them.
    emit UndoRedoStateUpdated(canUndo, canRedo, canSave, canShare);
}

void TimelineEditController::UpdateEditButtons()
{
    const bool enabled = editPermission && editModel->selectedEvent != nullptr;
    Enable(editButton, enabled);
    Enable(deleteButton, enabled);
}

void TimelineEditController::SetNeedsSaveAndUpload()
{
    MarkNeedsSaveAndUpload(true);
}

void TimelineEditController::ClearNeedsSave()
{
    editModel->needsSave = false;
    NotifyNeedsSave();
    UpdateButtons();
}

void TimelineEditController::ClearNeedsUpload()
{
    editModel->needsUpload = false;
    NotifyNeedsUpload();
    UpdateButtons();
}

void TimelineEditController::SetNeedsUpload()
{
    editModel->needsUpload = true;
    NotifyNeedsUpload();
    UpdateButtons();
}

void TimelineEditController::ClearNeedsSaveAndUpload()
{
    MarkNeedsSaveAndUpload(false);
}

void TimelineEditController::MarkNeedsSaveAndUpload(bool needed)
{
    // Each flag is written just before its own notice, so a listener to the save notice still sees
    // the old needsUpload. With `true`, both notices carry true, and then Save and Share are
    // enabled if permitted.
    editModel->needsSave = needed;
    NotifyNeedsSave();
    editModel->needsUpload = needed;
    NotifyNeedsUpload();
    UpdateButtons();
}

void TimelineEditController::SetSaveEnabled(bool enabled)
{
    Enable(saveButton, enabled);
}

void TimelineEditController::NotifyNeedsSave()
{
    // Notify is given the address of a local copy, which is valid only for the duration of the
    // call.
    bool flag = editModel->needsSave;
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsSave, &flag);
}

void TimelineEditController::NotifyNeedsUpload()
{
    bool flag = editModel->needsUpload;
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsUpload, &flag);
}

} // namespace mivo::qt
