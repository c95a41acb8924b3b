// Shows one of each widget of the module. Without arguments it renders the
// window once and exits with 1 if anything was not drawn or any QML warning
// came up; "--grab <file.png>" also saves what was drawn; "--show" keeps the
// window open; "--page <url>" shows another page of the gallery's resources
// than the widget page.
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "QmlWarningCounter.h"

#include <cstdio>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

namespace {

// A drawn window has more than its background colour in it.
bool looksDrawn(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb background = image.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            other += image.pixel(x, y) != background ? 1 : 0;
    return other > 100;
}

} // namespace

int main(int argc, char** argv)
{
    mivo::test::InstallQmlWarningCounter();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);

    QString grabPath;
    QString page = QStringLiteral("qrc:/gallery/Gallery.qml");
    bool show = false;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--grab") && i + 1 < arguments.size())
            grabPath = arguments[++i];
        else if (arguments[i] == QLatin1String("--page") && i + 1 < arguments.size())
            page = arguments[++i];
        else if (arguments[i] == QLatin1String("--show"))
            show = true;
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(page));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (show)
        return app.exec();

    int result = 1;
    // Give the pop-ups time to open and the window a few frames.
    QTimer::singleShot(800, &app, [&] {
        const QImage image = window->grabWindow();
        if (!grabPath.isEmpty() && !image.save(grabPath))
            std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(grabPath));
        const bool drawn = looksDrawn(image);
        if (!drawn)
            std::fprintf(stderr, "gallery: the window looks empty\n");
        if (mivo::test::QmlWarningCount() > 0)
            std::fprintf(stderr, "gallery: %d warning(s)\n", mivo::test::QmlWarningCount());
        result = drawn && mivo::test::QmlWarningCount() == 0 ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
