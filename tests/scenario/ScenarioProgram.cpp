#include "ScenarioProgram.h"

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
    // The application's own loop: the program ends it with QCoreApplication::exit,
    // which a nested loop would not survive.
    constexpr int kStillRunning = 99;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&action, &stop, waitMs] {
        action();
        stop.start(waitMs);
    });
    start.start(0);
    return QCoreApplication::exec() == 0;
}

} // namespace scenario
