#pragma once

#include "TimelineViewPool.h"

#include <QObject>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class QQmlEngine;

namespace mivo::qt {

class BarController;
class BarsBeatsEventSequence;
class EditModel;

// The bar and beat lines of the song timeline with their labels, and the boxes
// that mark the audio around the song. Keeps the labels readable at every zoom:
// crowded beat labels go first, then whole lines; below scale 1.0 beat lines
// go.
//
// Only lines that show and lie in the range the timeline gives (ShowRange) have
// a view; the others keep their values for when they come into it. Until a range
// is given every line that shows has one.
//
// GUI thread only.
class BarsBeatsViewController : public QObject {
    Q_OBJECT
public:
    // What a build needs of the song, in ticks.
    struct SongGrid {
        std::uint32_t length = 0;
        std::shared_ptr<BarsBeatsEventSequence> barsBeats;
        std::uint32_t audioEnd = 0;
        std::uint32_t startTick = 0;

        // The same sequence object and the same ticks.
        bool operator==(const SongGrid& other) const;
    };

    // `barsRegion` is the timeline's bar area; `editModel` may be null (nothing
    // to build).
    BarsBeatsViewController(QObject* barsRegion, QQmlEngine* engine, double ticksPerPixel,
        EditModel* editModel, bool showAudioRegions);
    ~BarsBeatsViewController() override;

    // Replaces every line and the audio boxes from the edit model's current song;
    // keeps them when the song's grid is the one they were built from.
    void Rebuild();
    // The same from a grid given directly.
    void Rebuild(const SongGrid& grid);
    void SetViewScale(double scale, bool immediate);
    // Lines that show between the two timeline units get views; lines outside
    // give theirs back, and so do lines whose view has finished hiding.
    void ShowRange(double startUnit, double endUnit);

    const std::vector<std::unique_ptr<BarController>>& GetLines() const { return lines; }

    static constexpr int labelGap = 20;
    // Pixels between a beat label and the label next to it.
    static constexpr int kBeatLabelGap = 2;
    // Where a line's label starts, right of the line.
    static constexpr int kLabelInset = 3;

private:
    void AddLine(const std::string& label, std::uint32_t tick, bool isBar, int& z);
    void UpdateLabels(bool immediate);
    // Returns true when it hid a beat label that hides its bar's other beat labels.
    bool PlaceLine(BarController* line, bool isLast, bool immediate, BarController*& lastShown);
    void Show(BarController* line, bool immediate);
    void Hide(BarController* line, bool immediate);
    bool HideBeat(BarController* line, bool immediate);
    void ShowLinesInRange();

    double scale = 1.0;
    QQmlEngine* engine = nullptr;
    QObject* barsRegion = nullptr;
    QObject* audioFadeBox = nullptr;
    EditModel* editModel = nullptr;
    double ticksPerPixel = 25.0;
    bool showAudioRegions = false;
    // Views of lines that left the range, for lines that come into it.
    TimelineViewPool viewPool;
    std::vector<std::unique_ptr<BarController>> lines;
    SongGrid built;
    double rangeStart = -std::numeric_limits<double>::infinity();
    double rangeEnd = std::numeric_limits<double>::infinity();
};

} // namespace mivo::qt
