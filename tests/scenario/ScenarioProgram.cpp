#include "ScenarioProgram.h"

#include "AppLoopExit.h"

#include "DialogController.h"
#include "Launcher.h"
#include "RecordingProduct.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QWindow>

namespace scenario {

Program::Program(const std::filesystem::path& home)
    : engine(std::make_unique<QQmlApplicationEngine>())
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(home.string())));
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    launcher = std::make_unique<mivo::qt::Launcher>(
        engine.get(), std::make_unique<main_window_test::RecordingProduct>(), nullptr);
}

Program::~Program()
{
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

bool Program::EndsAfter(const std::function<void()>& action, int waitMs)
{
    constexpr int kStillRunning = 99;
    return test_support::AppLoopExitCodeAfter(action, waitMs, kStillRunning) == 0;
}

} // namespace scenario
