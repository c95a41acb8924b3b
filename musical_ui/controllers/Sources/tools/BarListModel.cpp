/*
 * Builds the list of bars and beats an edit tool offers from a grid of bar-and-beat positions;
 * nothing changes it afterwards. The constructor groups positions at or after the start tick by
 * bar label into parallel containers: labels in first-seen order, beat numbers per row, and ticks
 * per label. When the start falls between beats, the beat before it is put in front and kept in
 * the public start fields. data, getBeats and getTime only read these for QML.
 */
#include "BarListModel.h"

#include <QVariantList>

namespace mivo::qt {

namespace {

// The roles start just above Qt::UserRole, which is 256.
enum Role { BarRole = 257, BeatsRole = 258, TimesRole = 259 };

QVariantList ToVariantList(const QList<std::uint32_t>& values)
{
    // QML reads plain variant lists everywhere (combo models included).
    QVariantList list;
    list.reserve(values.size());
    for (std::uint32_t value : values) {
        list.append(QVariant::fromValue(value));
    }
    return list;
}

} // namespace

BarListModel::BarListModel(
    QObject* parent, const TL::TimelineSequence<TL::BarsBeats>* grid, std::uint32_t startTick)
    : QAbstractListModel(parent)
{
    // A null grid leaves no rows and the start fields at their defaults.
    if (grid == nullptr) {
        return;
    }
    // pending ends as the last visited position whose tick lies before the start.
    const TL::BarsBeats* pending = nullptr;
    bool startOnBeat = false;
    for (const TL::BarsBeats& position : *grid) {
        if (position.tick < startTick) {
            pending = &position;
            continue;
        }
        if (position.tick == startTick) {
            startOnBeat = true;
        }
        const QString label = QString::fromStdString(position.bar_number());
        // A new label opens a row. Each beat is appended to the last row, and each tick to that
        // label's list.
        if (!bars.contains(label)) {
            bars.append(label);
            beatsByRow.append(QList<std::uint32_t>());
            timesByBar.insert(label, {});
        }
        beatsByRow.last().append(static_cast<std::uint32_t>(position.beat));
        timesByBar[label].append(position.tick);
    }
    // No start beat is added when the start lands exactly on a beat or nothing lies before it.
    // Example: beats at 0, 480 and 960 with start 600 makes the 480 beat pending, so it goes first
    // and becomes the start beat.
    if (startOnBeat || pending == nullptr) {
        return;
    }
    startBeatTick = pending->tick;
    startBeatBar = QString::fromStdString(pending->bar_number());
    startBeatNumber = static_cast<std::uint32_t>(pending->beat);
    // When the start beat's bar is already listed, its beat and tick go in front of the first row
    // and that bar's ticks.
    if (!bars.contains(startBeatBar)) {
        bars.prepend(startBeatBar);
        beatsByRow.prepend(QList<std::uint32_t>());
        timesByBar.insert(startBeatBar, {});
    }
    beatsByRow.first().prepend(startBeatNumber);
    timesByBar[startBeatBar].prepend(startBeatTick);
}

int BarListModel::rowCount(const QModelIndex& parent) const
{
    // A list: rows have no children (item-model testers ask).
    return parent.isValid() ? 0 : static_cast<int>(bars.size());
}

QVariant BarListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= bars.size()) {
        return {};
    }
    const QString& label = bars[index.row()];
    switch (role) {
    case BarRole:
        return label;
    case BeatsRole: {
        const QList<std::uint32_t>& beats = beatsByRow[index.row()];
        // This role gives only the row's first listed beat; getBeats gives them all.
        return beats.isEmpty() ? QVariant() : QVariant::fromValue(beats.first());
    }
    case TimesRole:
        // A label with no tick list gives an empty list.
        return ToVariantList(timesByBar.value(label));
    default:
        return {};
    }
}

QHash<int, QByteArray> BarListModel::roleNames() const
{
    return { { BarRole, "bar" }, { BeatsRole, "beats" }, { TimesRole, "times" } };
}

QVariant BarListModel::getBeats(int row) const
{
    if (row < 0 || row >= beatsByRow.size()) {
        return {};
    }
    return ToVariantList(beatsByRow[row]);
}

QVariant BarListModel::getTime(std::string bar, int beat) const
{
    const QString label = QString::fromStdString(bar);
    const qsizetype row = bars.indexOf(label);
    if (row < 0) {
        return {};
    }
    const QList<std::uint32_t> ticks = timesByBar.value(label);
    if (ticks.isEmpty()) {
        return {};
    }
    const QList<std::uint32_t>& beats = beatsByRow[row];
    // i starts past the end, so a beat not in the row falls back to the bar's first tick. Example:
    // beats {3, 4} with ticks {1440, 1920} give 1920 for beat 4 and 1440 for beat 1.
    qsizetype i = beats.size();
    for (qsizetype j = 0; j < beats.size(); ++j) {
        if (beats[j] == static_cast<std::uint32_t>(beat)) {
            i = j;
            break;
        }
    }
    return QVariant::fromValue(i < ticks.size() ? ticks[i] : ticks.first());
}

} // namespace mivo::qt
