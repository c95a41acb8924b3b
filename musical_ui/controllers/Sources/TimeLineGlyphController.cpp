/*
 * Builds a glyph symbol's view from TimeLineGlyph.qml, with its position, OSC flag and picture set
 * before the view completes. The view's double-click and drag signals go to the base's
 * DoubleClicked_ and Dragged_ slots. SetViewScale writes the scale to the view's viewScale
 * property.
 */
#include "TimeLineGlyphController.h"

#include <QUrl>
#include <QVariant>

namespace mivo::qt {

namespace {

// Set before completion, the picture is the only one the view ever loads.
QVariantMap GlyphProperties(int x, const QString& picture, bool enableOsc)
{
    QVariantMap properties { { QStringLiteral("basePosition"), x },
        { QStringLiteral("enableOsc"), enableOsc } };
    // With an empty picture, glyphPath is never set and the view keeps its own default.
    if (!picture.isEmpty()) {
        properties.insert(QStringLiteral("glyphPath"), QUrl(picture));
    }
    return properties;
}

} // namespace

TimeLineGlyphController::TimeLineGlyphController(const cmn::MivoEvent* event, bool editable, int x,
    QQmlEngine* engine, QObject* parentItem, const QString& picture, bool enableOsc)
    : MivoEventController(event, editable, engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLineGlyph.qml")), parentItem,
        GlyphProperties(x, picture, enableOsc))
{
    // If no view was created, no signals are connected.
    if (QObject* view = GetQmlObject()) {
        connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
        connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
    }
}

void TimeLineGlyphController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

} // namespace mivo::qt
