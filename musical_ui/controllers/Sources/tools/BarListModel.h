#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/TimelineSequence.h>

#include <cstdint>
#include <string>

namespace mivo::qt {

// The bars and beats an edit tool offers, from the song's grid cut at its current
// start: one row per bar label with the bar's beat numbers and their ticks. When
// the start falls between two beats, the beat that holds it comes first and is
// kept as the start beat, so that no event is placed before the start.
// Read-only after construction. GUI thread only.
class BarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    BarListModel(QObject* parent = nullptr, const TL::TimelineSequence<TL::BarsBeats>* grid = nullptr,
        std::uint32_t startTick = 0);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's beat numbers (a list of numbers); invalid for a row outside the list.
    Q_INVOKABLE QVariant getBeats(int row) const;
    // The tick of that beat of the bar, or of the bar's first listed beat when the
    // bar has no such beat; invalid for a bar not listed.
    Q_INVOKABLE QVariant getTime(std::string bar, int beat) const;

    std::uint32_t startBeatTick = 0;
    QString startBeatBar;
    std::uint32_t startBeatNumber = 0;

private:
    QStringList bars;
    QList<QList<std::uint32_t>> beatsByRow;
    QHash<QString, QList<std::uint32_t>> timesByBar;
};

} // namespace mivo::qt
