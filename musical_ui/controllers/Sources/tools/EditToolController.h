#pragma once

#include "QmlController.h"
// Declares cmn::MivoEvent* as a meta-type before the edit slots use it.
#include "TimelineEditController.h"

#include <kit/Types.h>
#include <mivo_core/CL/OscProperties.h>
#include <mivo_core/CL/SfxProperties.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class Interface;
class QQmlEngine;

namespace mivo::qt {

class BarListModel;
class EditController;

// A window's requests to create and to change an event: their arguments as the
// signals carry them (e.g. "QString,int") and the tool's slots for them (SLOT
// signatures).
struct EditToolRequests {
    const char* arguments;
    const char* changeSlot;
    const char* createSlot;
};

// What tells one edit tool from another, whatever its shape; a shape's kind adds
// what its tools need besides.
struct EditToolKind {
    // The window's file in the module's QML folder.
    const char* qmlFile;
    std::uint8_t eventCode;
    // The word in the window's signal names (create<Name>Request; none for OSC).
    const char* name;
    // False where the positions lie on the grid without the click edits.
    bool gridFlag;
    // False for a window of the In position alone.
    bool hasOutPosition;
    EditToolRequests requests;
};

// The common part of the edit tool windows (cut, skip, vamp, repeat, click,
// caesura, marker, OSC cue, transpose, tempo scale). A tool controller builds its
// hidden window and a bar list of the song loaded when it is made; a show slot
// fills the inputs and shows the window, an edit slot does the same for an
// existing event. OK in the window sends bar labels and beat numbers, which the
// tool turns into ticks and hands to the edit controller.
//
// The window contract (reached only by these names):
// - root properties `isEdit`, `eventId`, `visible`; `intValue` and `value` for a
//   number input, `strValue` for a text, `inShift`, `inShiftMin`, `inShiftMax`,
//   `inShiftEnabled` for a shift slider;
// - root signals `inBarChanged()` and `inBeatChanged()`;
// - root signals create<Kind>Request, change<Kind>Request and <kind>ToolClosing()
//   (the OSC window: createRequest, changeRequest, toolClosing());
// - a child "barAndBeatPanel" with the signals `inBeatInputUpdateRequest(var)` and
//   `outBeatInputUpdateRequest(var)`;
// - combo boxes "inBarInput", "outBarInput", "inBeatInput", "outBeatInput"
//   (`model`, `currentIndex`, `displayText`).
//
// Edits are made only on the song the tool was opened for: when another song has
// been loaded meanwhile, OK is refused with an "Edit Failed" message. No failure
// of an edit leaves a slot as an exception; it reaches the user through the edit
// controller's `error`.
//
// GUI thread only.
class EditToolController : public QmlController {
    Q_OBJECT
public:
    // The kind outlives the tool (kinds are the shapes' static tables).
    EditToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent, const EditToolKind& kind);
    ~EditToolController() override;

    // Connects, in this order: the window's change and create requests to the
    // kind's slots, the panel's beat requests (the In beat's alone for a tool of
    // one position), the window's closing to onToolClosing.
    virtual void ConnectSignals();
    // Fills the inputs for a new event between the positions and shows the
    // window; a tool of one position takes the first. minStartTick is the
    // player's, for the tools with a microshift (0 for the others), which open
    // their own way.
    virtual void OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32 minStartTick);
    // The same on an existing event, which the tool copies.
    virtual void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) = 0;
    // The caesura and OSC tools fill their shift inputs; nothing here.
    virtual void RefreshShiftInputs();
    // Forwarded to the edit controller. False without one, or when the edit could
    // not be made (the user has been told then).
    virtual bool AddEvent(const cmn::MivoEvent& event);
    virtual bool EditEventStartEndValues(
        const cmn::MivoEvent& event, const std::uint32_t& start, const std::uint32_t& end);
    virtual bool EditEventStringValue(const cmn::MivoEvent& event, const std::string& value);
    virtual bool EditEventIntValue(const cmn::MivoEvent& event, const int& value);
    virtual bool EditEventFloatValue(const cmn::MivoEvent& event, const float& value);
    virtual bool EditEventSFXPropertyValues(const cmn::MivoEvent& event, const CL::SfxProperties& properties);
    virtual bool EditEventOscPropertyValues(const cmn::MivoEvent& event, const CL::OscProperties& properties);

    std::uint8_t GetEventCode() const { return toolKind.eventCode; }
    BarListModel* GetBarListModel() const { return barListModel.get(); }
    // The song the tool was opened for.
    const std::string& GetSongNumber() const { return songNumber; }
    // The event an edit slot opened the tool on (the tool's own copy); null in
    // create mode.
    const cmn::MivoEvent* GetEditedEvent() const { return editedEvent; }

signals:
    // An existing event was changed; the main controller refreshes after it.
    void valuesUpdated();
    // The window closes. The receiver may delete the tool at once.
    void toolClosing();

public slots:
    // Suggests an event id for the in position (create mode only).
    void inBarBeatChanged_();
    void onInBeatInputUpdateRequest(QVariant index);
    void onOutBeatInputUpdateRequest(QVariant index);

protected slots:
    void onToolClosing();

protected:
    // The first row whose bar label is the position's; -1 when none.
    int FindBarRow(const TL::BarsBeats& position) const;
    void SetBarInputs(const TL::BarsBeats& start, const TL::BarsBeats& end);
    void SetBarInputs(const TL::BarsBeats& position);
    void SetBeatInputs(const TL::BarsBeats& start, const TL::BarsBeats& end);
    void SetBeatInputs(const TL::BarsBeats& position);
    void SetIntValue(int n);
    void SetStrValue(const std::string& s);
    void SetInShiftMin(std::uint32_t minimum);

    // A child of the window by object name; null without a window or child.
    QObject* FindWindowChild(const char* objectName) const;
    // Writes a root property of the window; nothing without a window.
    void SetWindowProperty(const char* name, const QVariant& value);
    QVariant GetWindowProperty(const char* name) const;
    // The tick of a bar label and beat number as the window sends them (0 for a
    // bar that is not listed).
    std::uint32_t TickOf(const QVariant& bar, const QVariant& beat) const;
    // The tick raised to the song's current start tick when it lies below it.
    std::uint32_t RaisedToStart(std::uint32_t tick) const;
    // The window's `eventId` as text.
    std::string WindowEventId() const;
    // Keeps the tool's own copy of the event as editedEvent: the changelog editor
    // finds the stored event by its kind and id, so every later change names it
    // even after the edit model has been rebuilt.
    void KeepEditedEvent(const cmn::MivoEvent& event);
    // True when an edit may be made now: the tool's song is still the loaded one
    // (and, for a change, there is an edited event). Otherwise the user is told
    // and false returned.
    bool MayEdit(bool change);
    // Tells the user that an edit failed, through the edit controller when there
    // is one.
    void ReportEditFailure(const std::string& message);

    // Connects a signal of the window to a slot of this object (signature texts
    // from SIGNAL and SLOT); false when either is missing.
    bool ConnectWindowSignal(const QByteArray& signal, const char* slot);
    // Edit mode on an event: `isEdit`, the inputs at the event's positions (on the
    // grid without click edits when useClickGrid is false), its id, and a copy
    // kept as editedEvent. The window is not shown yet. False without a window or
    // an event.
    bool BeginEdit(const cmn::MivoEvent* event, bool useClickGrid = true);
    void ShowWindow();
    // The start tick (raised to the song's current start) and the end tick of a
    // request's bars and beats.
    std::pair<std::uint32_t, std::uint32_t> RegionTicks(const QVariant& startBar, const QVariant& startBeat,
        const QVariant& endBar, const QVariant& endBeat) const;
    // The change request of a region tool: start and end of the edited event,
    // then valuesUpdated() when anything was changed.
    void ChangeStartEnd(
        const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar, const QVariant& endBeat);
    // The same, then the event's whole number (the counted tools).
    void ChangeStartEndAndInt(const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar,
        const QVariant& endBeat, int value);

    std::shared_ptr<Interface> player;
    std::shared_ptr<BarListModel> barListModel;
    EditController* editController = nullptr;
    cmn::MivoEvent* editedEvent = nullptr;
    std::uint32_t minStartTick = 0;

private:
    template <typename Call> bool Forward(const char* debugText, Call&& call);

    const EditToolKind& toolKind;
    std::string songNumber;
    std::shared_ptr<cmn::MivoEvent> editedEventCopy;
};

// A tool of one kind: the class of its shape (RangeToolController,
// PointToolController) made with the kind's entry of that shape's table, with
// the constructor every tool has.
template <typename Shape, const auto& kind> class EditToolOf : public Shape {
public:
    EditToolOf(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent)
        : Shape(engine, std::move(player), editController, parent, kind)
    {
    }
};

} // namespace mivo::qt
