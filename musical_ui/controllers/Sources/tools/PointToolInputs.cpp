/*
 * Fills the microshift inputs of a point tool's window, finding its In bar and beat inputs by
 * object name. It reads the chosen bar row and beat index and turns them into a tick through the
 * bar model. The player's room after that tick becomes the slider's maximum. The minimum and the
 * starting value are above zero only on the song's start beat.
 */
#include "PointToolInputs.h"

#include "BarListModel.h"
#include "ToolTicks.h"

#include <mivo_player_core/Interface.h>

#include <QObject>
#include <QString>
#include <QVariant>

namespace mivo::qt::point_tool {

namespace {

QObject* Find(QObject* window, const char* name)
{
    return window->findChild<QObject*>(QString::fromLatin1(name));
}

std::uint32_t TickAt(const BarListModel& bars, const QString& bar, int beat)
{
    return bars.getTime(bar.toStdString(), beat).toUInt();
}

} // namespace

void RefreshMicroshift(
    QObject* window, const BarListModel& bars, Interface& player, std::uint32_t minStartTick)
{
    if (!window) {
        return;
    }
    QObject* barInput = Find(window, "inBarInput");
    QObject* beatInput = Find(window, "inBeatInput");
    if (!barInput || !beatInput) {
        return;
    }
    const int row = barInput->property("currentIndex").toInt();
    const int beatIndex = beatInput->property("currentIndex").toInt();
    // A negative index means nothing is chosen, which disables the slider; a beat index past the
    // row's beat list instead returns further down and leaves the inputs as they were.
    if (row < 0 || beatIndex < 0 || row >= bars.rowCount()) {
        window->setProperty("inShiftEnabled", false);
        return;
    }
    const QString label = bars.data(bars.index(row), bars.roleNames().key("bar")).toString();
    const QVariantList beats = bars.getBeats(row).toList();
    if (beatIndex >= beats.size()) {
        return;
    }
    const int beat = beats.at(beatIndex).toInt();
    const std::uint32_t tick = TickAt(bars, label, beat);

    const unsigned int room = player.GetAvailableShiftAfterBarBeat(tick, true);
    window->setProperty("inShiftMax", room);
    window->setProperty("inShiftEnabled", room != 0);

    std::uint32_t floor = 0;
    // Example: a minStartTick of 480 with the start beat at tick 0 gives a floor of 480, so the
    // shift both starts at and cannot go below 480.
    if (label == bars.startBeatBar && beat >= 0 && static_cast<std::uint32_t>(beat) == bars.startBeatNumber) {
        floor = tool_ticks::ShiftFloor(minStartTick, bars.startBeatTick);
    }
    window->setProperty("inShiftMin", floor);
    window->setProperty("inShift", floor);
}

} // namespace mivo::qt::point_tool
