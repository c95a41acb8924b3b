#pragma once

#include "EditToolController.h"

#include <cstdint>
#include <memory>

namespace mivo::qt {

// What tells one tool of a single position from another.
struct PointToolKind {
    // The window's file in the module's QML folder.
    const char* qmlFile;
    std::uint8_t eventCode;
    // The word in the window's signal names (create<Name>Request; none for OSC).
    const char* name;
    // The arguments of the window's two requests, and the tool's slots for them
    // (SLOT signatures).
    const char* requestArguments;
    const char* changeSlot;
    const char* createSlot;

    static const PointToolKind kCaesura;
    static const PointToolKind kMarker;
    static const PointToolKind kOsc;
};

// The tools of one position (caesura, marker, OSC cue): their windows have no
// Out position, so only the In beat list follows the chosen bar. Each kind
// fills its window and makes its event itself.
class PointToolController : public EditToolController {
    Q_OBJECT
public:
    PointToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent, const PointToolKind& kind);

    void ConnectSignals() override;
    // The marker's way: the window at the start position, or on the event with
    // its text. The tools with a microshift open their own way.
    void OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32 minStartTick) override;
    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;

private:
    const PointToolKind& kind;
};

} // namespace mivo::qt
