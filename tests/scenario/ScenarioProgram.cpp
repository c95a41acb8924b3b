/*
 * Starts the application as a user would, for scenario tests. It points the XDG data location at a
 * given home, makes a QML engine, lets a caller change that engine, and then builds the launcher
 * over it with a recording product. The accessors read the launcher's main controller and its
 * visible message window. EndsAfter reports whether an action made the event loop end with code 0.
 */
#include "ScenarioProgram.h"

#include "AppLoopExit.h"

#include "DialogController.h"
#include "Launcher.h"
#include "RecordingProduct.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace scenario {

namespace {

// Runs its action once, the first time the main window's QML file is asked for.
class MainWindowLoadHold : public QQmlAbstractUrlInterceptor {
public:
    explicit MainWindowLoadHold(std::function<void()> held)
        : held(std::move(held))
    {
    }
    QUrl intercept(const QUrl& url, DataType type) override
    {
        if (held && type == QmlFile && url.path().endsWith(QStringLiteral("/MusicalMain.qml"))) {
            // The action is cleared before it is called, so it runs only once, even if the call
            // makes the engine load QML again.
            std::exchange(held, nullptr)();
        }
        return url;
    }

private:
    std::function<void()> held;
};

} // namespace

Program::Program(const std::filesystem::path& home)
    : Program(home, [](QQmlApplicationEngine&) {})
{
}

Program::Program(
    const std::filesystem::path& home, const std::function<void(QQmlApplicationEngine&)>& beforeStart)
    : engine(std::make_unique<QQmlApplicationEngine>())
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(home.string())));
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Runs before the launcher exists, so an interceptor added here sees the launcher's first QML
    // load.
    beforeStart(*engine);
    launcher = std::make_unique<mivo::qt::Launcher>(
        engine.get(), std::make_unique<main_window_test::RecordingProduct>(), nullptr);
}

Program::~Program()
{
    // The launcher goes before the engine it was given. Flushing deferred deletes removes its QML
    // objects while the engine is still alive.
    launcher.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.reset();
}

mivo::qt::MusicalMainController* Program::MainWindow() const
{
    return launcher->GetMainController();
}

QObject* Program::Message() const
{
    mivo::qt::DialogController* dialog = launcher->GetMessageDialog();
    auto* window = qobject_cast<QWindow*>(dialog == nullptr ? nullptr : dialog->GetQmlObject());
    return window != nullptr && window->isVisible() ? window : nullptr;
}

void Program::HoldWhereTheMainWindowLoads(QQmlApplicationEngine& engine, std::function<void()> held)
{
    // Owned by the engine's object tree through a holder; the engine keeps a plain pointer.
    auto* hold = new MainWindowLoadHold(std::move(held));
    QObject::connect(&engine, &QObject::destroyed, [hold] { delete hold; });
    engine.addUrlInterceptor(hold);
}

bool Program::EndsAfter(const std::function<void()>& action, int waitMs)
{
    constexpr int kStillRunning = 99;
    // 99 is passed as the code to report otherwise; only an exit code of 0 counts as the program
    // ending.
    return test_support::AppLoopExitCodeAfter(action, waitMs, kStillRunning) == 0;
}

} // namespace scenario
