#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "QuickTestSetup.h"

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

namespace {

// The file dialogs only accept files that exist: the tests get a folder with
// a space in its name and a file in it, as `testFolderUrl` (percent-encoded)
// and `testFolderPath`.
class Widgets2Setup : public mivo::test::QuickTestSetup {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        const QString folder = folder_.filePath(QStringLiteral("Show Audio"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Thunder Roll.wav"));
        file.open(QIODevice::WriteOnly);
        engine->rootContext()->setContextProperty(
            QStringLiteral("testFolderUrl"), QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
        engine->rootContext()->setContextProperty(QStringLiteral("testFolderPath"), folder);
    }

private:
    QTemporaryDir folder_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(ui_widgets2, Widgets2Setup)

#include "widgets2_quicktest_main.moc"
