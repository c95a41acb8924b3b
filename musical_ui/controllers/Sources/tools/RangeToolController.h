#pragma once

#include "EditToolController.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace mivo::qt {

// The number a region tool's window sets besides its In and Out positions.
enum class RangeToolValue {
    None, // cut, skip
    Count, // repeat, click
    CountOrEndless, // vamp: 0 is shown as endless
    HalfSteps, // transpose
    TempoPercent, // tempo scale: the event holds the factor, the window a percentage to the hundredth
};

// What a region tool adds to its kind. Its window has an Out position, and its
// requests carry a number when `value` is not None.
struct RangeToolKind : EditToolKind {
    RangeToolValue value;
    // The changelog event between the ticks, with the window's number.
    std::unique_ptr<cmn::MivoEvent> (*makeEvent)(
        std::uint32_t start, std::uint32_t end, const std::string& eventId, double value);

    static const RangeToolKind kCut;
    static const RangeToolKind kSkip;
    static const RangeToolKind kVamp;
    static const RangeToolKind kRepeat;
    static const RangeToolKind kClick;
    static const RangeToolKind kTranspose;
    static const RangeToolKind kTempo;
};

// The tools of a region between an In and an Out position (cut, skip, vamp,
// repeat, click, transpose, tempo scale). A window without a number sends its
// requests as four variants, one with a number as bar label, beat, bar label,
// beat and the number (a whole number, or the tempo's percentage as a real).
//
// GUI thread only.
class RangeToolController : public EditToolController {
    Q_OBJECT
public:
    RangeToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent, const RangeToolKind& kind);

    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;

public slots:
    void onCreationRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);
    void onChangeRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);
    void onValueCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int value);
    void onValueChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int value);
    void onPercentCreationRequest(
        QString startBar, int startBeat, QString endBar, int endBeat, double percent);
    void onPercentChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, double percent);

protected:
    const RangeToolKind& kind;

private:
    // True when a region from `start` to `end` can be made. One that does not end
    // after it starts is said in the window, which then stays open with what was
    // chosen (without a window the edit controller says it, as before).
    bool TakeRegion(std::uint32_t start, std::uint32_t end);
    void Create(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
        const QVariant& endBeat, double value);
    void Change(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
        const QVariant& endBeat, double value);
};

} // namespace mivo::qt
