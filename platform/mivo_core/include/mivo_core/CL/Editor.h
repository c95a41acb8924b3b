#pragma once

#include <kit/Types.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/EditorError.h>
#include <mivo_core/CL/EditorHistoryNoActionError.h>
#include <mivo_core/CL/HistoryItem.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/OscProperties.h>
#include <mivo_core/CL/OutputPath.h>
#include <mivo_core/CL/SfxProperties.h>
#include <mivo_core/CL/SongGeometry.h>
#include <mivo_core/cmn/MIVOVersion.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CL {

// The editor of one loaded changelog: adds, changes, moves and deletes events of
// the song selected for editing, with undo and redo, and changes the show-wide
// parts (destinations, output paths, attacca states).
//
// Rules every change follows:
// - It fully succeeds or changes nothing; a refusal throws CL::EditorError with a
//   sentence that can be shown to the user.
// - While ChangelogIsReadOnly(), every change is refused.
// - The stored event is found by its kind and id, never by its other values, so a
//   copy taken before an earlier change still names it.
// - A changed event keeps its address; an event the change does not touch is not
//   touched at all. Only deleting an event (or undoing its addition) ends it.
// - Validity of events (see docs/changelog-format.md for the full list): a region
//   ends after it starts; an event lies inside its song (from the song's start
//   tick to its end tick) when the song's geometry is known; values lie in their
//   kind's range; ids are unique per kind within a song; an id the editor is
//   given or suggests has no control characters and 1 to 256 bytes, while a
//   changed event keeps the id it has (a loaded file may hold any); point events (marker, caesura, OSC cue,
//   sound effect 'Q') keep their end at 0.
//
// GUI thread only. Every change takes the process-wide changelog lock
// exclusively (mivo_ext::ActiveChangeLogExclusive), so readers on the player's
// threads (mivo_ext::ActiveChangeLogShared) never see half a change.
class Editor {
public:
    // Oldest actions are dropped beyond this many.
    static constexpr std::size_t kHistoryLimit = 1000;

    // An empty changelog.
    Editor();
    explicit Editor(std::shared_ptr<ChangeLog> changelog);
    // Opens a changelog file (see ChangeLog's constructor for the exceptions).
    Editor(const std::string& changelogPath, const std::string& keyFilePath);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor();

    const ChangeLog& GetChangeLog() const { return *changelog_; }
    // The edited changelog itself, to register as the active one
    // (mivo_ext::SetActiveChangeLog).
    std::shared_ptr<const ChangeLog> GetChangeLogShared() const { return changelog_; }

    // The player hands over each song of the show; this also registers the song
    // and its default attacca state with the changelog. Allowed while read-only.
    void SetSongGeometry(const std::string& songNumber, SongGeometry geometry);
    const SongGeometry* FindSongGeometry(const std::string& songNumber) const;

    // The song whose log AddEvent and the event changes work on. Changes nothing in
    // the changelog (an empty song log is made by the first event added).
    void SelectSongLogForEditing(const std::string& songNumber);
    const std::string& GetSelectedSongNumber() const { return selectedSong_; }

    // Adds a copy of the event to the selected song and returns the stored event.
    // An empty id is replaced by GetSuggestedEventIdAtTick(start, code).
    const cmn::MivoEvent& AddEvent(const cmn::MivoEvent& event);
    // Deletes the stored event of the selected song with the event's kind and id.
    void DeleteEvent(const cmn::MivoEvent& event);
    void DeleteEvent(const std::shared_ptr<cmn::MivoEvent>& event);
    // Moves or resizes. With only adjustLeft the start changes (the end stays),
    // with only adjustRight the end changes; otherwise both take the new values.
    // A point event takes the start only.
    const cmn::MivoEvent& EditEventStartEndValues(const cmn::MivoEvent& event, std::uint32_t start,
        std::uint32_t end, bool adjustLeft = false, bool adjustRight = false);
    // A marker's name.
    const cmn::MivoEvent& EditEventStringValue(const cmn::MivoEvent& event, const std::string& value);
    // A vamp, repeat, transposition or click value (or the unused value of a cut,
    // skip or caesura).
    const cmn::MivoEvent& EditEventIntValue(const cmn::MivoEvent& event, int value);
    // A tempo scale's factor.
    const cmn::MivoEvent& EditEventFloatValue(const cmn::MivoEvent& event, double value);
    const cmn::MivoEvent& EditEventSFXPropertyValues(
        const cmn::MivoEvent& event, const SfxProperties& properties);
    const cmn::MivoEvent& EditEventOscPropertyValues(
        const cmn::MivoEvent& event, const OscProperties& properties);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Undoes the last action and returns its items. Throws
    // CL::EditorHistoryNoActionError when there is nothing to undo.
    std::vector<HistoryItem> Undo();
    std::vector<HistoryItem> Redo();
    // The kind codes the last action (edit, undo or redo) touched, ascending.
    // Throws CL::EditorHistoryNoActionError when no action has been taken yet.
    std::vector<int> GetEditedCodes() const;

    // The selected song's events by id. When two kinds share an id, the one
    // earlier in tick order is given.
    std::map<std::string, const cmn::MivoEvent*> GetEventsByEventId() const;

    bool ChangelogIsReadOnly() const { return changelog_->IsReadOnly(); }
    cmn::MIVOVersion GetVersion() const { return changelog_->GetVersion(); }

    // An id for a new event of that kind at that tick, unique within the selected
    // song's log: the kind's prefix and the bar number at the tick ("CUT12"), with
    // "-2", "-3", ... added when that is taken; without bars of the song, the
    // prefix and the lowest free number ("CUT1"). The same log gives the same id.
    // Throws CL::EditorError for a code that is no event kind.
    std::string GetSuggestedEventIdAtTick(std::uint32_t tick, unsigned char code) const;

    // The tick of the bar or beat at or below the tick; the tick itself when the
    // song's geometry is unknown or no bar or beat lies at or below it.
    std::uint32_t GetBarBeatFloorTick(const std::string& songNumber, std::uint32_t tick) const;
    // 0 when the tick lies exactly on a bar or beat, else the tick of the bar or
    // beat below it; empty when the geometry is unknown or none lies below.
    std::optional<std::uint32_t> GetLowerBarBeatTickOrZeroIfExact(
        const std::string& songNumber, std::uint32_t tick) const;

    // OSC destinations. UpdateNetworks replaces them all (ids must be present and
    // unique, ports from 1 to 65535). Not part of the undo history.
    NetworkPathVectorT GetNetworks() const { return changelog_->GetNetworks(); }
    void UpdateNetworks(const NetworkPathVectorT& networks);

    // Attacca states (0, 1 or 2). Not part of the undo history.
    UInt8 GetAttacca(const std::string& songNumber) const { return changelog_->GetAttacca(songNumber); }
    void SetAttacca(const std::string& songNumber, UInt8 state);

    // Output paths (id must be present). Not part of the undo history.
    const std::map<std::string, OutputPath>& GetOutputPaths() const { return changelog_->GetOutputPaths(); }
    void AddOrReplaceOutputPath(const OutputPath& path);
    void RemoveOutputPath(const std::string& id);

    // Sets the version and the modification time (now) and writes
    // "<baseName>-<major>.<minor>.logdata" into the folder; returns that file name.
    // Refused (CL::EditorError) while read-only; a bad base name throws
    // std::invalid_argument, a failed write kit::IoError. On any failure the
    // changelog keeps its version and time and the folder its previous file.
    // The new file takes the mode and group of `madeFrom` where given (the
    // version it was made from: a team's private versions stay private).
    std::string SaveAs(const std::string& folder, const std::string& baseName,
        const cmn::MIVOVersion& version, const std::string& madeFrom = {});

private:
    void CheckWritable() const;
    const std::string& SelectedSongForChange() const;
    cmn::MivoEvent& FindStored(SongLog* log, const cmn::MivoEvent& event) const;
    // Checks an event as it would stand after a change (see the rules above);
    // its id only where `newId` (an id the event had already is kept).
    void CheckEvent(const cmn::MivoEvent& event, const std::string& songNumber, bool newId) const;
    // Builds the changed event on a copy, checks it and commits it in place.
    const cmn::MivoEvent& ChangeEvent(
        const cmn::MivoEvent& event, const std::function<void(cmn::MivoEvent&)>& change);
    // Applies an action's items forward (redo) or backward (undo), all or none.
    void ApplyItems(const std::vector<HistoryItem>& items, bool forward);
    // Room for one more action, so that Commit cannot fail.
    void ReserveHistory();
    void Commit(std::vector<HistoryItem>&& action, std::vector<int>&& codes) noexcept;

    std::shared_ptr<ChangeLog> changelog_;
    std::map<std::string, SongGeometry, kit::NumericStringCompare> geometry_;
    std::string selectedSong_;
    std::vector<std::vector<HistoryItem>> undo_;
    std::vector<std::vector<HistoryItem>> redo_;
    std::optional<std::vector<int>> lastCodes_;
};

} // namespace CL
