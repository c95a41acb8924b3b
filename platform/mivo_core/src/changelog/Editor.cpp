/*
 * Edits one changelog and keeps an undo and redo history of the event edits. Geometry set per song
 * gives the bar and beat ticks used for suggested ids and tick snapping, and event edits go to the
 * song chosen with SelectSongLogForEditing. Each event edit checks that the changelog is writable,
 * finds and checks the event, builds its history entry and reserves history room. Only then does
 * it take the active-changelog lock for the steps that change the changelog and for Commit, so a
 * refused edit changes nothing. Undo and Redo replay an entry's items through ApplyItems, backward
 * or forward.
 */
#include "mivo_core/CL/Editor.h"

#include "EventKinds.h"
#include "EventRules.h"
#include "mivo_core/CL/ChangeLogFileName.h"
#include "mivo_core/CL/CopyMivoEvent.h"
#include "mivo_core/mivo_ext/ActiveChangeLog.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

namespace CL {

namespace {

const char* const kReadOnly
    = "This changelog was saved by a newer version of the program. It can be played, but "
      "it cannot be changed until the program is updated.";

std::uint32_t NowSeconds()
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // Times before the epoch become 0, and times past 4294967295 seconds become that bound, so the
    // result always fits the 32-bit modification time.
    return static_cast<std::uint32_t>(std::clamp<long long>(seconds, 0, 0xffffffffLL));
}

// The largest tick of a sorted list at or below the tick.
std::optional<std::uint32_t> FloorIn(const std::vector<std::uint32_t>& ticks, std::uint32_t tick)
{
    // Example: ticks {0, 480, 960} and tick 700 give 480, since upper_bound points at 960; with
    // ticks {480, 960}, tick 100 has no floor.
    auto it = std::upper_bound(ticks.begin(), ticks.end(), tick);
    if (it == ticks.begin()) {
        return std::nullopt;
    }
    return *std::prev(it);
}

// Takes the nearer of the bar and beat at or before the tick: beats {960}, bars {0} and tick 1000
// give 960. With one list empty, the other's floor is used; with neither floor, none is returned.
std::optional<std::uint32_t> BarBeatFloor(const SongGeometry& geometry, std::uint32_t tick)
{
    auto beat = FloorIn(geometry.beatTicks, tick);
    auto bar = FloorIn(geometry.barTicks, tick);
    if (beat && bar) {
        return std::max(*beat, *bar);
    }
    return beat ? beat : bar;
}

const detail::EventKind& KindOf(const cmn::MivoEvent& event)
{
    // An unknown code throws rather than returning null, so callers may call this only to refuse
    // such events, as AddEvent does.
    const auto* kind = detail::FindEventKind(event.code());
    if (!kind) {
        throw EditorError("There is no kind of event with " + detail::DescribeCode(event.code()) + ".");
    }
    return *kind;
}

void RequireValueKind(const cmn::MivoEvent& event, detail::ValueKind wanted, const char* what)
{
    const auto& kind = KindOf(event);
    if (kind.valueKind != wanted) {
        throw EditorError(std::string("A ") + kind.displayName + " has no " + what + " to change.");
    }
}

// History entries hold their own copies, so later edits to the stored event leave an entry as it
// was.
std::shared_ptr<const cmn::MivoEvent> Snapshot(const cmn::MivoEvent& event)
{
    return std::shared_ptr<const cmn::MivoEvent>(event.Clone());
}

} // namespace

Editor::Editor()
    : Editor(std::make_shared<ChangeLog>())
{
}

Editor::Editor(std::shared_ptr<ChangeLog> changelog)
    : changelog_(changelog ? std::move(changelog) : std::make_shared<ChangeLog>())
{
}

Editor::Editor(const std::string& changelogPath, const std::string& keyFilePath)
    : Editor(std::make_shared<ChangeLog>(changelogPath, keyFilePath))
{
}

Editor::~Editor() = default;

void Editor::SetSongGeometry(const std::string& songNumber, SongGeometry geometry)
{
    // Read before the geometry is moved into the map.
    UInt8 defaultAttacca = geometry.defaultAttacca;
    geometry_[songNumber] = std::move(geometry);
    // Only the changelog change is made under the lock; geometry_ is changed outside it.
    mivo_ext::ActiveChangeLogExclusive lock;
    changelog_->SetShowSong(songNumber, defaultAttacca);
}

const SongGeometry* Editor::FindSongGeometry(const std::string& songNumber) const
{
    auto it = geometry_.find(songNumber);
    return it == geometry_.end() ? nullptr : &it->second;
}

void Editor::SelectSongLogForEditing(const std::string& songNumber)
{
    selectedSong_ = songNumber;
}

void Editor::CheckWritable() const
{
    if (changelog_->IsReadOnly()) {
        throw EditorError(kReadOnly);
    }
}

const std::string& Editor::SelectedSongForChange() const
{
    // Edits need a song; lookups such as GetEventsByEventId use selectedSong_ even when it is
    // empty and then find nothing.
    if (selectedSong_.empty()) {
        throw EditorError("No song is selected for editing.");
    }
    return selectedSong_;
}

cmn::MivoEvent& Editor::FindStored(SongLog* log, const cmn::MivoEvent& event) const
{
    // The event is found by code and id, not by address, so any copy of a stored event finds the
    // stored one.
    cmn::MivoEvent* stored = log ? log->FindEvent(event.code(), event.EventId()) : nullptr;
    if (!stored) {
        throw EditorError("The " + detail::DescribeEventAt(event, FindSongGeometry(selectedSong_))
            + " is not in the changelog of song " + selectedSong_ + ".");
    }
    return *stored;
}

void Editor::CheckEvent(const cmn::MivoEvent& event, const std::string& songNumber, bool newId) const
{
    // A new or changed id must keep the rules for new ids; an id left as it was is let through as
    // loaded.
    const auto idRules = newId ? detail::IdRules::Check : detail::IdRules::Keep;
    if (auto problem = detail::FindEventProblem(event, songNumber, FindSongGeometry(songNumber), idRules)) {
        throw EditorError(*problem);
    }
}

void Editor::ReserveHistory()
{
    // Room for one more entry is made before the lock, so Commit, which is noexcept, appends
    // without allocating.
    undo_.reserve(undo_.size() + 1);
    redo_.reserve(redo_.size() + 1);
}

void Editor::Commit(std::vector<HistoryItem>&& action, std::vector<int>&& codes) noexcept
{
    // At kHistoryLimit entries the oldest is dropped; erasing keeps the reserved capacity.
    if (undo_.size() >= kHistoryLimit) {
        undo_.erase(undo_.begin());
    }
    undo_.push_back(std::move(action));
    // Any new edit ends the redo chain.
    redo_.clear();
    lastCodes_ = std::move(codes);
}

const cmn::MivoEvent& Editor::AddEvent(const cmn::MivoEvent& event)
{
    CheckWritable();
    const std::string& songNumber = SelectedSongForChange();
    // Called only so that an event of an unknown kind is refused before it is copied.
    KindOf(event);
    auto stored = event.Clone();
    // Only paired events keep an end; every other event is stored with end 0.
    if (!stored->IsPairedEvent()) {
        stored->SetEnd(0);
    }
    if (stored->EventId().empty()) {
        // The suggestion looks at selectedSong_, which here is the same song as songNumber.
        stored->SetEventId(GetSuggestedEventIdAtTick(stored->start(), stored->code()));
    }
    CheckEvent(*stored, songNumber, true);
    const SongLog* existing = changelog_->FindSongLog(songNumber);
    // A code and id pair may occur once per song; a second event with both is refused.
    if (const cmn::MivoEvent* same
        = existing ? existing->FindEvent(stored->code(), stored->EventId()) : nullptr) {
        throw EditorError("Song " + songNumber + " already holds a "
            + detail::DescribeEventAt(*same, FindSongGeometry(songNumber)) + ".");
    }
    std::vector<HistoryItem> action { { HistoryItem::Action::Added, songNumber, nullptr,
        Snapshot(*stored) } };
    std::vector<int> codes { stored->code() };
    ReserveHistory();

    // Everything that can refuse the edit is done above; under the lock only the song log and the
    // history change.
    mivo_ext::ActiveChangeLogExclusive lock;
    SongLog& log = changelog_->GetOrAddSongLog(songNumber);
    cmn::MivoEvent& added = log.Add(std::move(stored));
    Commit(std::move(action), std::move(codes));
    return added;
}

void Editor::DeleteEvent(const std::shared_ptr<cmn::MivoEvent>& event)
{
    if (!event) {
        throw EditorError("No event was given to delete.");
    }
    DeleteEvent(*event);
}

void Editor::DeleteEvent(const cmn::MivoEvent& event)
{
    CheckWritable();
    const std::string& songNumber = SelectedSongForChange();
    SongLog* log = changelog_->FindSongLog(songNumber);
    const cmn::MivoEvent& stored = FindStored(log, event);
    std::vector<HistoryItem> action { { HistoryItem::Action::Deleted, songNumber, Snapshot(stored),
        nullptr } };
    std::vector<int> codes { stored.code() };
    ReserveHistory();

    // Declared outside the locked block, so the removed event is destroyed only after the lock is
    // let go.
    std::unique_ptr<cmn::MivoEvent> removed;
    {
        mivo_ext::ActiveChangeLogExclusive lock;
        removed = log->Remove(stored.code(), stored.EventId());
        Commit(std::move(action), std::move(codes));
    }
}

const cmn::MivoEvent& Editor::ChangeEvent(
    const cmn::MivoEvent& event, const std::function<void(cmn::MivoEvent&)>& change)
{
    CheckWritable();
    const std::string& songNumber = SelectedSongForChange();
    SongLog* log = changelog_->FindSongLog(songNumber);
    cmn::MivoEvent& stored = FindStored(log, event);
    // The change works on a copy, so a change that throws or is refused leaves the stored event
    // untouched.
    auto updated = stored.Clone();
    change(*updated);
    if (!updated->IsPairedEvent()) {
        updated->SetEnd(0);
    }
    // The id it was loaded with stays whatever the rules for new ids say: the
    // file that holds it is read as it is, and so its events can be edited.
    CheckEvent(*updated, songNumber, updated->EventId() != stored.EventId());
    // An edit that changes nothing is not recorded, and the redo list stays as it was.
    if (*updated == stored) {
        return stored;
    }
    std::vector<HistoryItem> action { { HistoryItem::Action::Changed, songNumber, Snapshot(stored),
        Snapshot(*updated) } };
    std::vector<int> codes { stored.code() };
    ReserveHistory();

    mivo_ext::ActiveChangeLogExclusive lock;
    stored.TakeValuesFrom(std::move(*updated));
    // The start may have moved, so the song log reorders its events.
    log->Reorder();
    Commit(std::move(action), std::move(codes));
    return stored;
}

const cmn::MivoEvent& Editor::EditEventStartEndValues(
    const cmn::MivoEvent& event, std::uint32_t start, std::uint32_t end, bool adjustLeft, bool adjustRight)
{
    return ChangeEvent(event, [&](cmn::MivoEvent& e) {
        // A single event takes only the start, its end staying 0. For a paired event, left alone
        // sets the start, right alone sets the end, and both or neither set both.
        if (!e.IsPairedEvent()) {
            e.SetStart(start);
        } else if (adjustLeft && !adjustRight) {
            e.SetStart(start);
        } else if (adjustRight && !adjustLeft) {
            e.SetEnd(end);
        } else {
            e.SetStart(start);
            e.SetEnd(end);
        }
    });
}

const cmn::MivoEvent& Editor::EditEventStringValue(const cmn::MivoEvent& event, const std::string& value)
{
    // The kind is checked before ChangeEvent, so a wrong-kind edit is refused with a message
    // naming what that kind lacks.
    RequireValueKind(event, detail::ValueKind::Text, "text");
    return ChangeEvent(event, [&](cmn::MivoEvent& e) { e.SetValue(value); });
}

const cmn::MivoEvent& Editor::EditEventIntValue(const cmn::MivoEvent& event, int value)
{
    RequireValueKind(event, detail::ValueKind::Int, "whole-number value");
    return ChangeEvent(event, [&](cmn::MivoEvent& e) { e.SetIntValue(value); });
}

const cmn::MivoEvent& Editor::EditEventFloatValue(const cmn::MivoEvent& event, double value)
{
    RequireValueKind(event, detail::ValueKind::Float, "factor");
    return ChangeEvent(event, [&](cmn::MivoEvent& e) { e.SetFloatValue(value); });
}

const cmn::MivoEvent& Editor::EditEventSFXPropertyValues(
    const cmn::MivoEvent& event, const SfxProperties& properties)
{
    RequireValueKind(event, detail::ValueKind::Sfx, "sound-effect settings");
    return ChangeEvent(event, [&](cmn::MivoEvent& e) { e.SetSfxProperties(properties); });
}

const cmn::MivoEvent& Editor::EditEventOscPropertyValues(
    const cmn::MivoEvent& event, const OscProperties& properties)
{
    RequireValueKind(event, detail::ValueKind::Osc, "OSC message");
    return ChangeEvent(event, [&](cmn::MivoEvent& e) { e.SetOscProperties(properties); });
}

void Editor::ApplyItems(const std::vector<HistoryItem>& items, bool forward)
{
    // Everything that can fail happens first: finding the events, making the
    // copies to put in and the room for them. Applying the steps cannot fail.
    struct Step {
        SongLog* log;
        cmn::MivoEvent* current; // the stored event, null when it is to be added
        std::unique_ptr<cmn::MivoEvent> values; // the event to add, or the values to take; null to remove
    };
    std::vector<Step> steps;
    steps.reserve(items.size());
    std::map<SongLog*, std::size_t> additions;
    for (std::size_t n = 0; n < items.size(); ++n) {
        // Undo walks the items last to first and swaps before and after, so an Added item removes
        // its event and a Deleted one puts it back.
        const HistoryItem& item = forward ? items[n] : items[items.size() - 1 - n];
        const auto& from = forward ? item.before : item.after;
        const auto& to = forward ? item.after : item.before;
        // The event is looked up by the state to reach, or by the state left when the item removes
        // it; an item with neither is skipped.
        const auto& either = to ? to : from;
        if (!either) {
            continue;
        }
        SongLog& log = changelog_->GetOrAddSongLog(item.songNumber);
        cmn::MivoEvent* current = log.FindEvent(either->code(), either->EventId());
        // An event expected but missing, or an event to add that is already there, refuses the
        // whole action before any step is applied.
        if (from && !current) {
            throw EditorError("The " + detail::DescribeEventAt(*from, FindSongGeometry(item.songNumber))
                + " is no longer in the changelog of song " + item.songNumber + ".");
        }
        if (!from && current) {
            throw EditorError("Song " + item.songNumber + " already holds a "
                + detail::DescribeEventAt(*to, FindSongGeometry(item.songNumber)) + ".");
        }
        if (!from) {
            // Additions are counted per song log, so each log can reserve room for all of them
            // before the lock.
            ++additions[&log];
        }
        // A null value with a found event means remove it; a value with no found event means add
        // it; both means take the values.
        steps.push_back({ &log, current, to ? to->Clone() : nullptr });
    }
    for (auto& [log, count] : additions) {
        log->Reserve(count);
    }

    mivo_ext::ActiveChangeLogExclusive lock;
    for (auto& step : steps) {
        if (!step.current) {
            step.log->Add(std::move(step.values));
        } else if (!step.values) {
            step.log->Remove(step.current->code(), step.current->EventId());
        } else {
            step.current->TakeValuesFrom(std::move(*step.values));
            step.log->Reorder();
        }
    }
}

std::vector<HistoryItem> Editor::Undo()
{
    if (!CanUndo()) {
        throw EditorHistoryNoActionError("There is no edit to undo.");
    }
    CheckWritable();
    // The action is copied so it can be returned; the entry moves to the redo list only after
    // ApplyItems succeeds, so a failed undo leaves both lists as they were.
    std::vector<HistoryItem> action = undo_.back();
    std::vector<int> codes = GetAffectedCodes(action);
    // Reserved before applying, so the push_back after the changelog has changed does not
    // allocate.
    redo_.reserve(redo_.size() + 1);
    ApplyItems(action, false);
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    lastCodes_ = std::move(codes);
    return action;
}

std::vector<HistoryItem> Editor::Redo()
{
    if (!CanRedo()) {
        throw EditorHistoryNoActionError("There is no edit to redo.");
    }
    CheckWritable();
    std::vector<HistoryItem> action = redo_.back();
    std::vector<int> codes = GetAffectedCodes(action);
    undo_.reserve(undo_.size() + 1);
    ApplyItems(action, true);
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    lastCodes_ = std::move(codes);
    return action;
}

std::vector<int> Editor::GetEditedCodes() const
{
    // Set by each Commit, Undo and Redo, so this throws only until the first of them.
    if (!lastCodes_) {
        throw EditorHistoryNoActionError("No edit has been made to this changelog yet.");
    }
    return *lastCodes_;
}

std::map<std::string, const cmn::MivoEvent*> Editor::GetEventsByEventId() const
{
    std::map<std::string, const cmn::MivoEvent*> events;
    if (const SongLog* log = changelog_->FindSongLog(selectedSong_)) {
        for (const auto* event : log->GetEvents()) {
            // Emplace keeps the first event for an id when events of two kinds share it.
            events.emplace(event->EventId(), event);
        }
    }
    return events;
}

std::string Editor::GetSuggestedEventIdAtTick(std::uint32_t tick, unsigned char code) const
{
    const auto* kind = detail::FindEventKind(code);
    if (!kind) {
        throw EditorError("There is no kind of event with " + detail::DescribeCode(code) + ".");
    }
    const SongLog* log = changelog_->FindSongLog(selectedSong_);
    auto taken = [&](const std::string& id) { return log && log->HasEventId(id); };
    const std::string prefix = kind->idPrefix;
    const SongGeometry* geometry = FindSongGeometry(selectedSong_);
    if (geometry && !geometry->barTicks.empty()) {
        // The bar number is the count of bar starts at or before the tick, so it is 1-based.
        // Example: bars {0, 1920, 3840} and tick 2000 give 2, so the prefix plus "2" is tried,
        // then "-2", "-3" and so on; a tick before the first bar gives 0.
        auto bar = std::upper_bound(geometry->barTicks.begin(), geometry->barTicks.end(), tick)
            - geometry->barTicks.begin();
        std::string base = prefix + std::to_string(bar);
        if (!taken(base)) {
            return base;
        }
        for (std::size_t n = 2;; ++n) {
            std::string candidate = base + "-" + std::to_string(n);
            if (!taken(candidate)) {
                return candidate;
            }
        }
    }
    // Without bar ticks, ids are numbered on the prefix from 1 upward until one is free.
    for (std::size_t n = 1;; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

std::uint32_t Editor::GetBarBeatFloorTick(const std::string& songNumber, std::uint32_t tick) const
{
    const SongGeometry* geometry = FindSongGeometry(songNumber);
    if (!geometry) {
        // With no geometry for the song, the tick is returned unchanged.
        return tick;
    }
    return BarBeatFloor(*geometry, tick).value_or(tick);
}

std::optional<std::uint32_t> Editor::GetLowerBarBeatTickOrZeroIfExact(
    const std::string& songNumber, std::uint32_t tick) const
{
    const SongGeometry* geometry = FindSongGeometry(songNumber);
    if (!geometry) {
        return std::nullopt;
    }
    auto floor = BarBeatFloor(*geometry, tick);
    if (!floor) {
        return std::nullopt;
    }
    // Example: with beats {0, 480}, tick 480 lies on a beat and gives 0, while tick 500 gives 480.
    return *floor == tick ? 0u : *floor;
}

void Editor::UpdateNetworks(const NetworkPathVectorT& networks)
{
    CheckWritable();
    std::set<std::string> ids;
    // Every destination is checked before the lock, so any refusal leaves the networks unchanged.
    for (const auto& network : networks) {
        if (network.NetworkId.empty() || detail::HasControlCharacter(network.NetworkId)) {
            throw EditorError("Every OSC destination needs an id without control characters (\""
                + network.Name + "\" has none).");
        }
        if (!ids.insert(network.NetworkId).second) {
            throw EditorError("Two OSC destinations have the id \"" + network.NetworkId + "\".");
        }
        if (network.Port < 1 || network.Port > 65535) {
            throw EditorError(
                "The port of the OSC destination \"" + network.Name + "\" must lie from 1 to 65535.");
        }
    }
    // The copy is made before the lock, so its allocation happens outside it.
    NetworkPathVectorT copy = networks;
    mivo_ext::ActiveChangeLogExclusive lock;
    changelog_->SetNetworks(std::move(copy));
}

void Editor::SetAttacca(const std::string& songNumber, UInt8 state)
{
    CheckWritable();
    if (songNumber.empty()) {
        throw EditorError("No song was given for the attacca state.");
    }
    // States above 2 are refused; 0, 1 and 2 are stop, continue and skip.
    if (state > 2) {
        throw EditorError("An attacca state must be 0 (stop), 1 (continue) or 2 (skip).");
    }
    mivo_ext::ActiveChangeLogExclusive lock;
    changelog_->SetAttacca(songNumber, state);
}

void Editor::AddOrReplaceOutputPath(const OutputPath& path)
{
    CheckWritable();
    if (path.GetId().empty()) {
        throw EditorError("An output path needs an id.");
    }
    mivo_ext::ActiveChangeLogExclusive lock;
    changelog_->SetOutputPath(path);
}

void Editor::RemoveOutputPath(const std::string& id)
{
    CheckWritable();
    mivo_ext::ActiveChangeLogExclusive lock;
    changelog_->RemoveOutputPath(id);
}

std::string Editor::SaveAs(const std::string& folder, const std::string& baseName,
    const cmn::MIVOVersion& version, const std::string& madeFrom)
{
    CheckWritable();
    std::string fileName = MakeChangeLogFileName(baseName, version);
    std::string path = (std::filesystem::path(folder) / fileName).string();
    // The old version and time are kept so that a failed write can put them back.
    const cmn::MIVOVersion oldVersion = changelog_->GetVersion();
    const std::uint32_t oldTime = changelog_->GetModificationTime();
    {
        mivo_ext::ActiveChangeLogExclusive lock;
        changelog_->SetVersion(version);
        changelog_->SetModificationTime(NowSeconds());
    }
    try {
        changelog_->WriteToFile(path, madeFrom);
    } catch (...) {
        mivo_ext::ActiveChangeLogExclusive lock;
        changelog_->SetVersion(oldVersion);
        changelog_->SetModificationTime(oldTime);
        throw;
    }
    // Only the file name is returned, not the path with the folder.
    return fileName;
}

} // namespace CL
