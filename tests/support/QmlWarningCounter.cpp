/*
 * Counts QML warnings through a Qt message handler that passes each message on to whichever
 * handler was installed before it.
 */
#include "QmlWarningCounter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace mivo::test {
namespace {

std::atomic<int> g_warnings { 0 };
QtMessageHandler g_previousHandler = nullptr;

void CountWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray category(context.category ? context.category : "");
    // A message counts when its category is qml or js, or its text names a .qml file, and it is
    // neither debug nor info.
    const bool fromQml = category == "qml" || category == "js" || message.contains(QLatin1String(".qml"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml)
        ++g_warnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

void InstallQmlWarningCounter()
{
    g_previousHandler = qInstallMessageHandler(CountWarnings);
}

int QmlWarningCount()
{
    return g_warnings.load();
}

} // namespace mivo::test
