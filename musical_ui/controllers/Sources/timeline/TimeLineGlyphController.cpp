#include "TimeLineGlyphController.h"

#include <QUrl>
#include <QVariant>

namespace mivo::qt {

namespace {

// The symbol's size in TimeLineGlyph.qml; it is centred on its position.
constexpr double symbolWidth = 20.0;

// Set before completion, the picture is the only one a new view ever loads; a
// reused view gets it written as well, whatever it showed before.
QVariantMap GlyphProperties(int x, const QString& picture, bool enableOsc)
{
    return { { QStringLiteral("basePosition"), x }, { QStringLiteral("enableOsc"), enableOsc },
        { QStringLiteral("glyphPath"),
            QUrl(picture.isEmpty() ? QStringLiteral("qrc:/images/sfx.svg") : picture) } };
}

} // namespace

TimeLineGlyphController::TimeLineGlyphController(const cmn::MivoEvent* event, bool editable, int x,
    QQmlEngine* engine, QObject* parentItem, const QString& picture, bool enableOsc, TimelineViewPool* pool)
    : MivoEventController(event, editable, engine,
        QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/TimeLineGlyph.qml")), parentItem,
        GlyphProperties(x, picture, enableOsc), pool)
{
    MakeViewUnlessPooled();
}

void TimeLineGlyphController::ConnectView(QObject* view)
{
    MivoEventController::ConnectView(view);
    connect(view, SIGNAL(doubleClicked()), this, SLOT(DoubleClicked_()));
    connect(view, SIGNAL(dragged(int, int)), this, SLOT(Dragged_(int, int)));
}

double TimeLineGlyphController::LayoutX() const
{
    return MivoEventController::LayoutX() - symbolWidth / 2;
}

double TimeLineGlyphController::LayoutWidth() const
{
    return symbolWidth;
}

void TimeLineGlyphController::SetViewScale(double scale)
{
    SetViewProperty("viewScale", scale);
}

} // namespace mivo::qt
