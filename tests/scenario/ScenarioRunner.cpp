// The test program around a file of flows: one Qt Test function whose data
// rows are the flows, so that `-datatags` lists them and `flow:<name>` runs one.
#include "ScenarioFlows.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(com_quillmere_mivo_uiPlugin)
Q_IMPORT_QML_PLUGIN(com_quillmere_musical_uiPlugin)

namespace scenario {

std::vector<Flow>& Flows()
{
    static std::vector<Flow> flows;
    return flows;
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

QTEST_MAIN(ScenarioRunner)
#include "ScenarioRunner.moc"
