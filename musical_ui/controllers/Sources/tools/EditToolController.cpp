/*
 * Runs the shared part of an edit tool window. The constructor loads the kind's QML window and
 * builds a bar list from the song loaded at that moment. OpenForNewEvent or BeginEdit then fills
 * the bar and beat combo boxes from that list. The window's requests come back as bar labels and
 * beat numbers, which TickOf turns into ticks. Each edit first passes MayEdit, which checks that
 * the loaded song is still the one captured at construction, then goes through Forward to the edit
 * controller, so a thrown exception becomes an "Edit Failed" message instead of leaving a slot.
 */
#include "EditToolController.h"

#include "BarListModel.h"
#include "EditController.h"

#include <mivo_core/CL/CopyMivoEvent.h>
#include <mivo_core/CL/Editor.h>
#include <mivo_player_core/Interface.h>

#include <QDebug>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>

#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

namespace mivo::qt {

namespace {

// The title of every message ReportEditFailure sends, whether through the edit controller or this
// tool's own error signal.
constexpr const char* kEditFailedTitle = "Edit Failed";

// The list position of a beat number; -1 when it is not listed.
int IndexOfBeat(const QVariantList& beats, std::int32_t beat)
{
    for (qsizetype i = 0; i < beats.size(); ++i) {
        // Beats compare as whole numbers and the first match wins, e.g. a first bar that lists [3,
        // 4] finds beat 4 at index 1.
        if (beats[i].toLongLong() == static_cast<long long>(beat)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A beat number as a zero-based index into its bar's full list (beat 1 is 0).
int BeatIndex(std::int32_t beat)
{
    // Beat 3 gives 2; zero or a negative beat falls back to the first entry instead of a negative
    // index.
    return beat > 0 ? beat - 1 : 0;
}

QUrl WindowUrl(const char* qmlFile)
{
    // Every tool window comes from the same resource folder; the kind only names the file in it.
    return QUrl(QStringLiteral("qrc:/qt/qml/com/quillmere/musical_ui/qml/") + QString::fromLatin1(qmlFile));
}

} // namespace

EditToolController::EditToolController(QQmlEngine* engine, std::shared_ptr<Interface> player,
    EditController* editController, QObject* parent, const EditToolKind& kind)
    : QmlController(engine, WindowUrl(kind.qmlFile), parent, true)
    , player(std::move(player))
    , editController(editController)
    , toolKind(kind)
{
    if (this->player) {
        try {
            // Captured once; MayEdit later refuses every edit when the loaded song no longer
            // matches it.
            songNumber = this->player->GetCurrentSongNumber();
            // The kind's gridFlag chooses which bar and beat grid the list is built from.
            const TL::TimelineSequence<TL::BarsBeats> grid
                = this->player->GetBarsBeats(songNumber, toolKind.gridFlag);
            barListModel
                = std::make_shared<BarListModel>(this, &grid, this->player->GetCurrentStartTickIndex());
        } catch (const std::exception& e) {
            // A player without a song offers no bars; the tool still opens and
            // its requests reach the changelog editor, which refuses them.
            std::cerr << "Error: " << e.what() << '\n';
        }
    }
    // Reached with no player or when reading the song threw: an empty list is made so every later
    // use of barListModel can dereference it without a check.
    if (!barListModel) {
        barListModel = std::make_shared<BarListModel>(this);
    }
    // The In bar and the In beat boxes both report to inBarBeatChanged_, which may suggest an
    // event id for the new position.
    if (QObject* window = GetQmlObject()) {
        connect(window, SIGNAL(inBarChanged()), this, SLOT(inBarBeatChanged_()));
        connect(window, SIGNAL(inBeatChanged()), this, SLOT(inBarBeatChanged_()));
    }
}

EditToolController::~EditToolController()
{
    // The shared pointer alone decides when the model goes; as our child it
    // would be deleted a second time by QObject.
    if (barListModel) {
        barListModel->setParent(nullptr);
    }
}

// Does nothing here; inBarBeatChanged_ calls it after each In position change, and the tools with
// shift inputs override it.
void EditToolController::RefreshShiftInputs() { }

template <typename Call> bool EditToolController::Forward(const char* debugText, Call&& call)
{
    // Without an edit controller the call is skipped and false returned, with no message to the
    // user.
    if (editController == nullptr) {
        return false;
    }
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        qDebug() << debugText << e.what();
        ReportEditFailure(std::string("The edit could not be completed: ") + e.what());
        return false;
    }
}

bool EditToolController::AddEvent(const cmn::MivoEvent& event)
{
    // The lambda captures by reference; Forward runs it at once, while the arguments are still
    // alive.
    return Forward("Error adding event:", [&] { editController->onMivoMakeEvent(event); });
}

bool EditToolController::EditEventStartEndValues(
    const cmn::MivoEvent& event, const std::uint32_t& start, const std::uint32_t& end)
{
    return Forward(
        "Error editing event:", [&] { editController->onMivoEditEventStartEndValues(event, start, end); });
}

bool EditToolController::EditEventStringValue(const cmn::MivoEvent& event, const std::string& value)
{
    return Forward(
        "Error editing event:", [&] { editController->onMivoEditEventStringValues(event, value); });
}

bool EditToolController::EditEventIntValue(const cmn::MivoEvent& event, const int& value)
{
    return Forward("Error editing event:", [&] { editController->onMivoEditEventIntValues(event, value); });
}

bool EditToolController::EditEventFloatValue(const cmn::MivoEvent& event, const float& value)
{
    return Forward("Error editing event:", [&] { editController->onMivoEditEventFloatValues(event, value); });
}

bool EditToolController::EditEventSFXPropertyValues(
    const cmn::MivoEvent& event, const CL::SfxProperties& properties)
{
    return Forward(
        "Error editing event: ", [&] { editController->EditEventSFXPropertyValues(event, properties); });
}

bool EditToolController::EditEventOscPropertyValues(
    const cmn::MivoEvent& event, const CL::OscProperties& properties)
{
    return Forward(
        "Error editing event: ", [&] { editController->EditEventOscPropertyValues(event, properties); });
}

void EditToolController::ReportEditFailure(const std::string& message)
{
    if (editController != nullptr) {
        // Emits the edit controller's own error signal, so the message reaches whoever shows that
        // controller's errors; the tool's error is used only when there is no edit controller.
        emit editController->error(message, kEditFailedTitle);
    } else {
        emit error(message, kEditFailedTitle);
    }
}

bool EditToolController::MayEdit(bool change)
{
    std::string current;
    try {
        // With no player current is empty, which passes only when songNumber is empty too, as it
        // stays when the constructor had no player or reading the song threw.
        current = player ? player->GetCurrentSongNumber() : std::string();
    } catch (const std::exception& e) {
        ReportEditFailure(std::string("The edit could not be made: ") + e.what());
        return false;
    }
    if (current != songNumber) {
        // The bars, beats and the edited event belong to the song the tool was
        // opened for; writing them into another song would damage it.
        ReportEditFailure("The edit was not made: it was prepared for song " + songNumber + ", but "
            + (current.empty() ? std::string("no song") : "song " + current)
            + " was loaded while the edit window was open.");
        return false;
    }
    // A create passes without an edited event; only a change needs one.
    if (change && editedEvent == nullptr) {
        ReportEditFailure("There is no event to change.");
        return false;
    }
    return true;
}

void EditToolController::KeepEditedEvent(const cmn::MivoEvent& event)
{
    // The copy is owned by editedEventCopy and editedEvent points into it, so replacing the copy
    // moves the pointer along with it.
    editedEventCopy = CL::CopyMivoEvent(event);
    editedEvent = editedEventCopy.get();
}

QObject* EditToolController::FindWindowChild(const char* objectName) const
{
    QObject* window = GetQmlObject();
    if (window == nullptr) {
        return nullptr;
    }
    return window->findChild<QObject*>(QString::fromLatin1(objectName));
}

void EditToolController::SetWindowProperty(const char* name, const QVariant& value)
{
    if (QObject* window = GetQmlObject()) {
        window->setProperty(name, value);
    }
}

QVariant EditToolController::GetWindowProperty(const char* name) const
{
    QObject* window = GetQmlObject();
    return window != nullptr ? window->property(name) : QVariant();
}

std::uint32_t EditToolController::TickOf(const QVariant& bar, const QVariant& beat) const
{
    // The model maps a bar label and beat to a tick; a result that does not convert to a number
    // becomes 0.
    const QVariant tick = barListModel->getTime(bar.toString().toStdString(), beat.toInt());
    bool ok = false;
    const qulonglong value = tick.toULongLong(&ok);
    return ok ? static_cast<std::uint32_t>(value) : 0U;
}

std::uint32_t EditToolController::RaisedToStart(std::uint32_t tick) const
{
    if (!player) {
        return tick;
    }
    try {
        const std::uint32_t start = player->GetCurrentStartTickIndex();
        // E.g. with a start tick of 960, tick 480 gives 960 and tick 1200 stays 1200.
        return tick < start ? start : tick;
    } catch (const std::exception& e) {
        // A player that has gone: the editor refuses the event for itself.
        std::cerr << "Error: " << e.what() << '\n';
        return tick;
    }
}

std::string EditToolController::WindowEventId() const
{
    return GetWindowProperty("eventId").toString().toStdString();
}

int EditToolController::FindBarRow(const TL::BarsBeats& position) const
{
    const QString label = QString::fromStdString(position.bar_number());
    const QModelIndex none;
    const int rows = barListModel->rowCount(none);
    const QHash<int, QByteArray> roles = barListModel->roleNames();
    // The bar role is found by its name in roleNames, not by a fixed number.
    const int barRole = roles.key("bar", -1);
    // A linear scan; with duplicate labels the first row is taken.
    for (int row = 0; row < rows; ++row) {
        if (barListModel->data(barListModel->index(row), barRole).toString() == label) {
            return row;
        }
    }
    return -1;
}

void EditToolController::SetBarInputs(const TL::BarsBeats& start, const TL::BarsBeats& end)
{
    // Both bar boxes share the one model object, passed to QML as a QObject*.
    const QVariant model = QVariant::fromValue(static_cast<QObject*>(barListModel.get()));
    const int startRow = FindBarRow(start);
    const int endRow = FindBarRow(end);
    if (QObject* in = FindWindowChild("inBarInput")) {
        in->setProperty("model", model);
        // A bar that is not listed, such as a default position left after the player threw,
        // selects the first row.
        in->setProperty("currentIndex", startRow < 0 ? 0 : startRow);
    }
    if (QObject* out = FindWindowChild("outBarInput")) {
        out->setProperty("model", model);
        out->setProperty("currentIndex", endRow < 0 ? 0 : endRow);
    }
}

void EditToolController::SetBarInputs(const TL::BarsBeats& position)
{
    SetBarInputs(position, position);
}

void EditToolController::SetBeatInputs(const TL::BarsBeats& start, const TL::BarsBeats& end)
{
    QObject* in = FindWindowChild("inBeatInput");
    QObject* out = FindWindowChild("outBeatInput");
    const int rs = FindBarRow(start);
    const int re = FindBarRow(end);

    QVariantList inBeats;
    QVariantList outBeats;
    int inIndex = 0;
    int outIndex = 0;
    // Start bar not listed: both boxes get the first bar's beats and select their first entry.
    if (rs < 0) {
        inBeats = barListModel->getBeats(0).toList();
        outBeats = inBeats;
    } else if (rs == 0) {
        // The first listed bar may begin in the middle: find the beats by value.
        inBeats = barListModel->getBeats(0).toList();
        // re can be -1 here; the Out box then uses row 0 as well.
        outBeats = barListModel->getBeats(re > 0 ? re : 0).toList();
        // Matched by value, e.g. row 0 listing [3, 4] with start beat 4 selects index 1; a beat
        // not in the list selects 0.
        inIndex = std::max(0, IndexOfBeat(inBeats, start.beat));
        outIndex = std::max(0, IndexOfBeat(outBeats, end.beat));
    } else if (re < rs) {
        inBeats = barListModel->getBeats(rs).toList();
        outBeats = inBeats;
        inIndex = BeatIndex(start.beat);
        outIndex = inIndex;
    } else {
        inBeats = barListModel->getBeats(rs).toList();
        outBeats = barListModel->getBeats(re).toList();
        // In every bar but the first, beats count from 1, so beat 3 selects index 2.
        inIndex = BeatIndex(start.beat);
        outIndex = BeatIndex(end.beat);
    }
    if (in != nullptr) {
        // The model is set before currentIndex, so the index applies to the new list.
        in->setProperty("model", inBeats);
        in->setProperty("currentIndex", inIndex);
    }
    if (out != nullptr) {
        out->setProperty("model", outBeats);
        out->setProperty("currentIndex", outIndex);
    }
}

void EditToolController::SetBeatInputs(const TL::BarsBeats& position)
{
    SetBeatInputs(position, position);
}

void EditToolController::SetIntValue(int n)
{
    // Written under both names that the window contract lists for a number input.
    SetWindowProperty("intValue", n);
    SetWindowProperty("value", n);
}

void EditToolController::SetStrValue(const std::string& s)
{
    SetWindowProperty("strValue", QString::fromStdString(s));
}

void EditToolController::SetInShiftMin(std::uint32_t minimum)
{
    std::uint32_t shift = 0;
    // An empty start beat bar label means there is no start beat, so no row is searched for.
    const int row = barListModel->startBeatBar.isEmpty()
        ? -1
        : FindBarRow(TL::BarsBeats(0, barListModel->startBeatBar.toStdString(), 0));
    // The floor applies only when the start beat really appears among its bar's beats; e.g.
    // minimum 1000 with a start beat tick of 960 gives 40, and minimum 900 gives 0.
    if (row >= 0
        && IndexOfBeat(
               barListModel->getBeats(row).toList(), static_cast<std::int32_t>(barListModel->startBeatNumber))
            >= 0) {
        // A minimum below the start beat would wrap: no shift is needed then.
        shift = minimum > barListModel->startBeatTick ? minimum - barListModel->startBeatTick : 0U;
    }
    // Stays 0 when the start beat is not found.
    SetWindowProperty("inShiftMin", QVariant::fromValue(shift));
}

void EditToolController::onInBeatInputUpdateRequest(QVariant index)
{
    if (QObject* in = FindWindowChild("inBeatInput")) {
        // index is a bar row; the beat list is replaced, and currentIndex is left as the box holds
        // it.
        in->setProperty("model", barListModel->getBeats(index.toInt()).toList());
    }
}

void EditToolController::onOutBeatInputUpdateRequest(QVariant index)
{
    if (QObject* out = FindWindowChild("outBeatInput")) {
        out->setProperty("model", barListModel->getBeats(index.toInt()).toList());
    }
}

void EditToolController::inBarBeatChanged_()
{
    QObject* barInput = FindWindowChild("inBarInput");
    QObject* beatInput = FindWindowChild("inBeatInput");
    if (barInput == nullptr || beatInput == nullptr) {
        return;
    }
    // An empty displayText means the bar box shows no selection, so there is no position to
    // suggest for.
    if (barInput->property("displayText").toString().isEmpty()) {
        return;
    }
    const int barIndex = barInput->property("currentIndex").toInt();
    const int beatIndex = beatInput->property("currentIndex").toInt();
    // These guards, together with the beat size check below, keep both indexes inside the model
    // and the beat list before they are used.
    if (barIndex < 0 || beatIndex < 0 || barIndex >= barListModel->rowCount()) {
        return;
    }
    // The label and the beat value are read back from the model and passed to TickOf in the same
    // form that the window's requests use.
    const QString label
        = barListModel->data(barListModel->index(barIndex), barListModel->roleNames().key("bar", -1))
              .toString();
    const QVariantList beats = barListModel->getBeats(barIndex).toList();
    if (beatIndex >= beats.size()) {
        return;
    }
    try {
        const std::uint32_t tick = TickOf(label, beats[beatIndex]);
        // An edited event keeps its id; only a new event gets the changelog editor's suggestion
        // for this tick and the kind's event code.
        if (!GetWindowProperty("isEdit").toBool()) {
            CL::Editor* editor = player ? player->GetChangeLogEditor() : nullptr;
            if (editor != nullptr) {
                SetWindowProperty("eventId",
                    QString::fromStdString(editor->GetSuggestedEventIdAtTick(tick, toolKind.eventCode)));
            }
        }
        // Runs in both modes, after any suggestion.
        RefreshShiftInputs();
    } catch (const std::exception& e) {
        std::cout << "Error: " << e.what() << '\n';
    }
}

bool EditToolController::ConnectWindowSignal(const QByteArray& signal, const char* slot)
{
    QObject* window = GetQmlObject();
    // connect's result converts to false when the signal or the slot is not found, so a window
    // without a signal only yields false.
    return window != nullptr && static_cast<bool>(connect(window, signal.constData(), this, slot));
}

void EditToolController::ConnectSignals()
{
    const QByteArray name(toolKind.name);
    // E.g. arguments "QString,int,QString" give "Request(QString,int,QString)".
    const QByteArray requestArguments = "Request(" + QByteArray(toolKind.requests.arguments) + ')';
    const QByteArray closing
        = name.isEmpty() ? QByteArray("toolClosing") : name.left(1).toLower() + name.mid(1) + "ToolClosing";
    // The codes SIGNAL and SLOT put in front of a signature.
    ConnectWindowSignal("2change" + name + requestArguments, toolKind.requests.changeSlot);
    // E.g. the marker kind connects "2createMarkerRequest(QString,int,QString)" to the kind's
    // create slot.
    ConnectWindowSignal("2create" + name + requestArguments, toolKind.requests.createSlot);
    if (QObject* panel = FindWindowChild("barAndBeatPanel")) {
        connect(panel, SIGNAL(inBeatInputUpdateRequest(QVariant)), this,
            SLOT(onInBeatInputUpdateRequest(QVariant)));
        // A tool of one position has no Out beat box to fill.
        if (toolKind.hasOutPosition) {
            connect(panel, SIGNAL(outBeatInputUpdateRequest(QVariant)), this,
                SLOT(onOutBeatInputUpdateRequest(QVariant)));
        }
    }
    ConnectWindowSignal("2" + closing + "()", SLOT(onToolClosing()));
}

void EditToolController::onToolClosing()
{
    // Re-emitted from the tool, so receivers need not know each kind's closing signal name.
    emit toolClosing();
}

void EditToolController::OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32)
{
    if (GetQmlObject() == nullptr) {
        return;
    }
    // A tool of one position fills both boxes from start and ignores end.
    const TL::BarsBeats& last = toolKind.hasOutPosition ? end : start;
    SetBarInputs(start, last);
    SetBeatInputs(start, last);
    // Shown only after the inputs are filled.
    ShowWindow();
}

bool EditToolController::BeginEdit(const cmn::MivoEvent* event, bool useClickGrid)
{
    if (GetQmlObject() == nullptr || event == nullptr) {
        return false;
    }
    // Set first so that a position change signalled while the inputs fill does not replace the
    // event's id with a suggestion.
    SetWindowProperty("isEdit", true);
    TL::BarsBeats start;
    TL::BarsBeats end;
    if (player) {
        try {
            // useClickGrid sets one flag and its negation the other; false looks the ticks up on
            // the grid without click edits.
            start = player->GetBarBeatByTick(event->start(), useClickGrid, !useClickGrid);
            end = player->GetBarBeatByTick(event->end(), useClickGrid, !useClickGrid);
        } catch (const std::exception& e) {
            // On failure start and end stay default, so the inputs fall back to the first bar and
            // the first beat.
            std::cerr << "Error: " << e.what() << '\n';
        }
    }
    SetBarInputs(start, end);
    SetBeatInputs(start, end);
    SetWindowProperty("eventId", QString::fromStdString(event->EventId()));
    // Kept last; later change requests find it through MayEdit(true).
    KeepEditedEvent(*event);
    return true;
}

void EditToolController::ShowWindow()
{
    SetWindowProperty("visible", true);
}

std::pair<std::uint32_t, std::uint32_t> EditToolController::RegionTicks(const QVariant& startBar,
    const QVariant& startBeat, const QVariant& endBar, const QVariant& endBeat) const
{
    // Only the start is raised to the song's start; the end tick is used as the window gave it.
    return { RaisedToStart(TickOf(startBar, startBeat)), TickOf(endBar, endBeat) };
}

void EditToolController::ChangeStartEnd(
    const QVariant& startBar, const QVariant& startBeat, const QVariant& endBar, const QVariant& endBeat)
{
    if (!MayEdit(true)) {
        return;
    }
    const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
    // MayEdit(true) has already checked that editedEvent is set.
    if (EditEventStartEndValues(*editedEvent, start, end)) {
        emit valuesUpdated();
    }
}

void EditToolController::ChangeStartEndAndInt(const QVariant& startBar, const QVariant& startBeat,
    const QVariant& endBar, const QVariant& endBeat, int value)
{
    if (!MayEdit(true)) {
        return;
    }
    const auto [start, end] = RegionTicks(startBar, startBeat, endBar, endBeat);
    // Both edits are tried even when the first fails; each failure is reported on its own, and
    // valuesUpdated follows when either one went through.
    const bool moved = EditEventStartEndValues(*editedEvent, start, end);
    const bool counted = EditEventIntValue(*editedEvent, value);
    if (moved || counted) {
        emit valuesUpdated();
    }
}

} // namespace mivo::qt
