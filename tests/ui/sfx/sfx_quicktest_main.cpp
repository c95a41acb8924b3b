/*
 * Runs the QML tests of the sound-effect views under Qt Quick Test, with the module's plugin
 * linked in. Once the engine exists, the setup creates an empty "Door Slam.wav" in a temporary
 * folder and publishes its URL as testAudioUrl. It also publishes windowKeys, through which QML
 * tests send key clicks to the tool windows.
 */
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "QuickTestSetup.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

namespace {

// Qt Quick Test sends keys to the test's own window only; the sound-effect
// tools are windows of their own.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    // An item target is resolved to the window it sits in. A target that is neither a window nor
    // an item, or an item with no window, gets no key.
    Q_INVOKABLE void click(QObject* target, int key, int modifiers = 0)
    {
        QWindow* window = qobject_cast<QWindow*>(target);
        if (!window) {
            if (auto* item = qobject_cast<QQuickItem*>(target))
                window = item->window();
        }
        if (window)
            QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
};

class SfxSetup : public mivo::test::QuickTestSetup {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        QFile file(folder_.filePath(QStringLiteral("Door Slam.wav")));
        // Opening for writing creates the file empty, which is all the tests need from it.
        file.open(QIODevice::WriteOnly);
        engine->rootContext()->setContextProperty(QStringLiteral("windowKeys"), &keys_);
        engine->rootContext()->setContextProperty(
            QStringLiteral("testAudioUrl"), QUrl::fromLocalFile(file.fileName()));
    }

private:
    // The folder and its file last as long as the setup object, and the folder is removed when the
    // setup is destroyed.
    QTemporaryDir folder_;
    WindowKeys keys_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(ui_sfx_views, SfxSetup)

#include "sfx_quicktest_main.moc"
