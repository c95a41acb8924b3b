#include "TimeLineGlyphController.h"

#include <QUrl>
#include <QVariant>

namespace mivo::qt {

namespace {

// The symbol's size in TimeLineGlyph.qml; it is centred on its position.
constexpr double symbolWidth = 20.0;

} // namespace

TimeLineGlyphController::TimeLineGlyphController(const cmn::MivoEvent* event, bool editable, int x,
    QQmlEngine* engine, QObject* parentItem, const QString& picture, bool enableOsc, TimelineViewPool* pool)
    : MivoEventController(
        event, editable, engine, ViewFile(QStringLiteral("TimeLineGlyph.qml")), parentItem, x, pool)
    // Set before completion, the picture is the only one a new view ever loads;
    // a reused view gets it written as well, whatever it showed before.
    , picture(picture.isEmpty() ? QStringLiteral("qrc:/images/sfx.svg") : picture)
    , enableOsc(enableOsc)
{
    MakeViewUnlessPooled();
}

ViewValues TimeLineGlyphController::InitialViewValues() const
{
    ViewValues values = MivoEventController::InitialViewValues();
    values.push_back({ "enableOsc", enableOsc });
    values.push_back({ "glyphPath", picture });
    return values;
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
