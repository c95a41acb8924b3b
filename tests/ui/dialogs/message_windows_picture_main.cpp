// Draws the error, warning and information windows side by side, each created
// from its URL and set up as the dialog controller sets it up. Without
// arguments it exits with 1 when a window lacks its icon colour or any QML
// warning came up; "--grab <file.png>" also saves the picture.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "QmlWarningCounter.h"

#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)

namespace {

// One window to draw: its type, its initial title and text, whether the never-show box appears,
// and the icon colour its grab must contain.
struct Sample {
    const char* type;
    const char* title;
    const char* text;
    bool showCheckbox;
    QColor tint;
};

const Sample kSamples[] = {
    { "error", "Edit Failed", "The cut could not be added.\nIt overlaps vamp 12 of song 3.", false,
        QColor("#FF5757") },
    { "warning", "Tempo Scale",
        "Song 7 plays at 80% of its tempo. Check the tempo scale before the rehearsal.", true,
        QColor("#FFC400") },
    { "info", "Changelog Shared",
        "Your edits were shared. See <a href=\"https://quillmere.example/help\">the help "
        "pages</a> for how others load them.",
        false, QColor("#00AEEF") },
};

// A pixel matches when each channel is within 7 of the colour, so small shifts in the drawn shade
// still count. For example, #FF5757 matches (250, 90, 84), because the differences are 5, 3 and 3.
bool hasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 8 && qAbs(pixel.green() - colour.green()) < 8
                && qAbs(pixel.blue() - colour.blue()) < 8)
                return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed first, so every QML warning from loading onwards counts toward the exit code.
    mivo::test::InstallQmlWarningCounter();
    // Set before any QML loads, which is when the style choice takes effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);

    QString grabPath;
    const QStringList arguments = app.arguments();
    // Only the value after the last "--grab" that has a following argument is kept; all other
    // arguments are ignored.
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--grab") && i + 1 < arguments.size())
            grabPath = arguments[++i];

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // One component serves all three samples, and each creation gives a separate window.
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/mivo_ui/qml/FlatDialogWindow.qml")));
    std::vector<std::unique_ptr<QQuickWindow>> windows;
    int x = 20;
    for (const Sample& sample : kSamples) {
        QObject* object = component.createWithInitialProperties(
            { { "title", QString::fromUtf8(sample.title) }, { "text", QString::fromUtf8(sample.text) } });
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) {
            std::fprintf(stderr, "picture: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        // From here the vector owns the window and frees it when main returns, on the error path
        // as well.
        windows.emplace_back(window);
        // Type and box settings are set after creation, so only title and text are initial
        // properties.
        window->setProperty("type", sample.type);
        window->setProperty("showCheckbox", sample.showCheckbox);
        window->setProperty("okCheckboxString", "Acknowledge");
        window->setPosition(x, 20);
        window->setProperty("visible", true);
        // Windows are laid out left to right from x 20, with 20 pixels between them.
        x += window->width() + 20;
    }

    // Remains 1 if the event loop ends before the timer's check runs.
    int result = 1;
    // The 800 ms delay gives the shown windows time to render before they are grabbed. The
    // captured locals are still alive because app.exec() returns only after quit.
    QTimer::singleShot(800, &app, [&] {
        std::vector<QImage> images;
        bool coloured = true;
        int width = 0;
        int height = 0;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            images.push_back(windows[i]->grabWindow());
            // kSamples[i] matches windows[i] because windows are pushed in sample order, and any
            // failed creation has already returned.
            if (!hasColour(images.back(), kSamples[i].tint)) {
                std::fprintf(stderr, "picture: the %s window lacks its icon colour\n", kSamples[i].type);
                coloured = false;
            }
            // Each grab adds its width plus a 16-pixel gap, and the picture adds 16 more for the
            // left margin. For example, three 300-wide grabs give 3 × 316 + 16 = 964.
            width += images.back().width() + 16;
            height = qMax(height, images.back().height());
        }
        if (!grabPath.isEmpty()) {
            QImage picture(width + 16, height + 32, QImage::Format_RGB32);
            picture.fill(QColor("#101010"));
            QPainter painter(&picture);
            int left = 16;
            for (const QImage& image : images) {
                painter.drawImage(left, 16, image);
                left += image.width() + 16;
            }
            painter.end();
            if (!picture.save(grabPath))
                std::fprintf(stderr, "picture: could not write %s\n", qPrintable(grabPath));
        }
        if (mivo::test::QmlWarningCount() > 0)
            std::fprintf(stderr, "picture: %d warning(s)\n", mivo::test::QmlWarningCount());
        // Exits 0 only if every grab held its tint and no QML warning was counted; a failed save
        // does not change the result.
        result = coloured && mivo::test::QmlWarningCount() == 0 ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
