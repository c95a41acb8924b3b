#pragma once

// What the window tests share: an engine set up as the program sets it up,
// windows created by URL with initial properties (as the dialog controllers
// create them), a click on an item and a recorder of the windows' signals.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace mivo::test {

QString mivoUiDocumentUrl(const QString& file);

std::unique_ptr<QQmlEngine> makeEngine();

// Null when the document does not load; `errors` then says why.
QQuickWindow* createWindow(
    QQmlEngine& engine, const QString& file, const QVariantMap& initialProperties, QString* errors);

QQuickItem* findItem(QObject* root, const char* objectName);

// Shows the window as the controllers do (`visible` true) and waits until it
// has the keyboard.
bool showAndActivate(QQuickWindow* window);

void clickItem(QQuickWindow* window, QQuickItem* item);

// Records the window's signals in the order they come, each with whether the
// window was still visible at that moment.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    SignalRecorder(QQuickWindow* window, const QStringList& signalNames);

    QStringList signalsSeen;
    QList<bool> windowVisibleAt;

private slots:
    void accepted() { record(QStringLiteral("accepted")); }
    void cancelled() { record(QStringLiteral("cancelled")); }
    void negated() { record(QStringLiteral("negated")); }
    void checkboxConfirmed() { record(QStringLiteral("checkboxConfirmed")); }

private:
    void record(const QString& name);

    QQuickWindow* m_window;
};

} // namespace mivo::test
