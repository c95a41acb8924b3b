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
    TempoPercent, // tempo scale: the event holds the factor, the window a whole percentage
};

// What tells one region tool from another.
struct RangeToolKind {
    // The window's file in the module's QML folder.
    const char* qmlFile;
    std::uint8_t eventCode;
    // False where the positions lie on the grid without the click edits.
    bool gridFlag;
    // The word in the window's signal names (create<Name>Request).
    const char* name;
    RangeToolValue value;
    // The changelog event between the ticks, with the window's number.
    std::unique_ptr<cmn::MivoEvent> (*makeEvent)(
        std::uint32_t start, std::uint32_t end, const std::string& eventId, int value);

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
// beat and the number.
//
// GUI thread only.
class RangeToolController : public EditToolController {
    Q_OBJECT
public:
    RangeToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent, const RangeToolKind& kind);

    void ConnectSignals() override;
    void OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32 minStartTick) override;
    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;

public slots:
    void onCreationRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);
    void onChangeRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat);
    void onValueCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int value);
    void onValueChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int value);

protected:
    const RangeToolKind& kind;

private:
    void Create(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
        const QVariant& endBeat, int value);
    void Change(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
        const QVariant& endBeat, int value);
};

} // namespace mivo::qt
