// The test program around a file of flows: one Qt Test function whose data
// rows are the flows, so that `-datatags` lists them and `flow:<name>` runs one.
// Started as another copy of the program (OtherCopy.h) it runs one stage instead.
#include "OtherCopy.h"
#include "ScenarioFlows.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace scenario {

std::vector<Flow>& Flows()
{
    static std::vector<Flow> flows;
    return flows;
}

std::vector<Flow>& Stages()
{
    static std::vector<Flow> stages;
    return stages;
}

std::vector<Requirement>& Requirements()
{
    static std::vector<Requirement> requirements;
    return requirements;
}

} // namespace scenario

class ScenarioRunner : public QObject {
    Q_OBJECT

private slots:
    void flow_data()
    {
        QTest::addColumn<int>("index");
        const auto& flows = scenario::Flows();
        for (int i = 0; i < static_cast<int>(flows.size()); ++i) {
            QTest::newRow(flows[static_cast<std::size_t>(i)].name) << i;
        }
    }

    void flow()
    {
        QFETCH(int, index);
        scenario::Flows()[static_cast<std::size_t>(index)].run();
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (const int stageExit = scenario::RunStageIfAsked(argc, argv); stageExit >= 0) {
        return stageExit;
    }
    for (const scenario::Requirement& requirement : scenario::Requirements()) {
        if (!requirement.met()) {
            std::printf("SKIP   : every flow: %s\n", requirement.why);
            return scenario::kSkippedExitCode;
        }
    }
    ScenarioRunner runner;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&runner, argc, argv);
}

#include "ScenarioRunner.moc"
