#include "TimeLineGlyphController.h"

#include <QUrl>
#include <QVariant>

namespace mivo::qt {

TimeLineGlyphController::TimeLineGlyphController(const cmn::MivoEvent* event, bool editable, int x,
    QQmlEngine* engine, QObject* parentItem, const QString& picture, bool enableOsc)
    : MivoEventController(event, editable, engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLineGlyph.qml")), parentItem)
{
    if (QObject* view = GetQmlObject()) {
        connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
    }
    SetViewProperty("basePosition", x);
    SetViewProperty("enableOsc", enableOsc);
    if (!picture.isEmpty()) {
        SetViewProperty("glyphPath", QUrl(picture));
    }
}

void TimeLineGlyphController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

} // namespace mivo::qt
