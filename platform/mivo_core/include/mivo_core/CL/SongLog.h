#pragma once

#include <kit/Types.h>
#include <mivo_core/CL/AmbientSfx.h>
#include <mivo_core/CL/Caesura.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/Cut.h>
#include <mivo_core/CL/EventIndex.h>
#include <mivo_core/CL/Fermata.h>
#include <mivo_core/CL/Marker.h>
#include <mivo_core/CL/Osc.h>
#include <mivo_core/CL/Repeat.h>
#include <mivo_core/CL/Sfx.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Transpose.h>
#include <mivo_core/CL/Vamp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CL {

// The edits of one song. Owns its events; an event keeps its address until it is
// removed (an edit of its values changes it in place), so views may hold raw
// pointers between refreshes. Copies are deep.
//
// Events are kept in tick order (start, then end, code and id). Within a song an
// event is identified by its kind and id: no two events of one kind share an id,
// and a stored event keeps its kind and id (to rename one, Remove and Add it).
class SongLog {
public:
    explicit SongLog(std::string songNumber = {});
    SongLog(const SongLog& other);
    SongLog& operator=(const SongLog& other);
    SongLog(SongLog&&) noexcept = default;
    SongLog& operator=(SongLog&&) noexcept = default;
    ~SongLog();

    const std::string& GetSongNumber() const { return songNumber_; }

    // What happens when the song ends: 0 stop, 1 continue into the next song,
    // 2 the song is skipped. Empty when the changelog does not set it.
    std::optional<UInt8> GetAttaccaState() const { return attacca_; }
    void SetAttaccaState(std::optional<UInt8> state) { attacca_ = state; }

    // All events in tick order.
    std::vector<const cmn::MivoEvent*> GetEvents() const;
    std::size_t GetEventCount() const { return events_.size(); }
    // No events and no attacca state.
    bool IsEmpty() const { return events_.empty() && !attacca_; }

    const cmn::MivoEvent* FindEvent(unsigned char code, const std::string& eventId) const;
    cmn::MivoEvent* FindEvent(unsigned char code, const std::string& eventId);
    // True when any event of any kind has this id.
    bool HasEventId(const std::string& eventId) const;

    // The events of one kind, in tick order.
    std::vector<const Cut*> GetCuts() const;
    std::vector<const Click*> GetClicks() const;
    std::vector<const Fermata*> GetFermatas() const;
    std::vector<const Repeat*> GetRepeats() const;
    std::vector<const Transpose*> GetTranspositions() const;
    std::vector<const Vamp*> GetVamps() const;
    std::vector<const TempoScale*> GetTempoScales() const;
    std::vector<const Marker*> GetMarkers() const;
    std::vector<const Osc*> GetOscs() const;
    std::vector<const Sfx*> GetSfxs() const;
    std::vector<const AmbientSfx*> GetAmbientSfxs() const;
    // The caesuras that act in this product (VersionTarget 0 or 1).
    std::vector<const Caesura*> GetCaesuras() const;
    // Every caesura, for display (also those of the sibling product only). The
    // reference stays valid until the next call or change of this song log. GUI
    // thread only (it fills a cache); the other getters may be called by any
    // number of readers at once.
    const std::vector<const Caesura*>& GetDisplayCaesurasRef() const;

    // Building blocks; CL::Editor uses them under its checks and history, readers
    // and builders of whole changelogs use them directly.
    // Takes the event (its dynamic type must match its code, as MakeMivoEvent and
    // CopyMivoEvent make it). Throws std::invalid_argument when an event of the
    // same kind has the same id; nothing changes then.
    cmn::MivoEvent& Add(std::unique_ptr<cmn::MivoEvent> event);
    // As Add, but an event whose kind and id the song holds already stays with
    // the caller, and null is returned.
    cmn::MivoEvent* TryAdd(std::unique_ptr<cmn::MivoEvent>& event);
    // Takes the event out; empty when there is none.
    std::unique_ptr<cmn::MivoEvent> Remove(unsigned char code, const std::string& eventId);
    // The order the events are kept in: start, then end, code and id.
    static bool InTickOrder(const cmn::MivoEvent& a, const cmn::MivoEvent& b);
    // Restores tick order after an event's ticks changed in place.
    void Reorder() noexcept;
    // Room for `count` more events (in the list and the index), so that as many
    // Add calls allocate nothing and cannot fail for want of memory.
    void Reserve(std::size_t count);

    friend bool operator==(const SongLog& a, const SongLog& b);

private:
    template <typename T> std::vector<const T*> Collect() const;
    std::string songNumber_;
    std::optional<UInt8> attacca_;
    std::vector<std::unique_ptr<cmn::MivoEvent>> events_;
    // The events by kind and id, so that finding one (and the duplicate check
    // of every Add) does not scan the song.
    EventIndex byKey_;
    mutable std::vector<const Caesura*> displayCaesuras_;
};

// Equal song number, attacca state and events (by value, in order).
bool operator==(const SongLog& a, const SongLog& b);

} // namespace CL
