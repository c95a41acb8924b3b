/*
 * Plays one song's voice tracks as one tick-ordered stream into MIDI buffers. Loading merges the
 * tracks' event runs into an order list that keeps only the run of each event. Per-run cursors
 * plus readIndex_ mark the play position; ReleaseEvents drops the events, and the next enqueue
 * reloads them at the same position. Every enqueue first goes through PrepareLocked, which applies
 * pending note releases, controller chases and mute releases, then EnqueueUpToLocked hands the
 * events before the target tick to HandleEventLocked. Sounding notes are tracked per channel and
 * song key together with the pitch they went out at, and mutex_ guards all of this state.
 */
#include <mivo_core/mivo_midi/MidiEvent.h>
#include <mivo_midi/MidiStream.h>

#include <algorithm>

namespace mivo_midi {
namespace {

// Controllers that are not state to restore after a jump: the data entry of
// (N)RPNs only makes sense in its sequence, and the channel mode messages act once.
bool IsChasedController(int controller)
{
    // Controllers 6, 38 and 96 to 101 are excluded here and 120 to 127 by the bound below; for
    // example, 7 is chased, while 100 and 123 are not.
    if (controller == 6 || controller == 38 || (controller >= 96 && controller <= 101)) {
        return false;
    }
    return controller < 120;
}

int Transposed(int note, int channel, int transposition)
{
    // Notes on kDrumChannel keep their key, and others shift; for example, 60 with transposition
    // -3 becomes 57. The result can leave 0 to 127, and the caller drops such notes.
    return channel == MidiStream::kDrumChannel ? note : note + transposition;
}

} // namespace

MidiStream::MidiStream(const SongData& song, const TrackMutes& mutes)
    : song_(song)
    , mutes_(mutes)
{
    // Starting from the current version means PrepareLocked releases muted notes only after a
    // later mute change or an explicit request.
    mutesVersionSeen_ = mutes_.GetVersion();
}

void MidiStream::Load()
{
    std::lock_guard lock(mutex_);
    LoadLocked();
}

void MidiStream::ReleaseEvents()
{
    // Swapping empties the members, and with loaded_ false the next PrepareLocked reloads.
    // positionTick_ and the sounding notes are kept, so the reload places the cursors where
    // playback was.
    std::vector<Run> runs;
    std::vector<std::uint8_t> order;
    std::vector<std::uint16_t> wideOrder;
    std::vector<std::size_t> cursors;
    std::vector<std::size_t> chaseCursors;
    {
        std::lock_guard lock(mutex_);
        runs.swap(runs_);
        order.swap(order_);
        wideOrder.swap(wideOrder_);
        cursors.swap(cursors_);
        chaseCursors.swap(chaseCursors_);
        eventCount_ = 0;
        readIndex_ = 0;
        loaded_ = false;
    } // the events are let go of outside the lock
}

bool MidiStream::HasEvents() const
{
    std::lock_guard lock(mutex_);
    return loaded_;
}

std::size_t MidiStream::GetEventCount() const
{
    // Counts from the song's tracks rather than eventCount_, so the answer does not depend on
    // whether the events are loaded.
    std::size_t count = 0;
    for (const auto& [id, track] : song_.GetVoiceData()) {
        count += track->GetEventCount();
    }
    return count;
}

void MidiStream::LoadLocked()
{
    // A loaded stream returns at once, so PrepareLocked and ChaseLocked can call this on every
    // enqueue.
    if (loaded_) {
        return;
    }
    // The click track is not played from here: the show control makes the click
    // on the beat grid (ClickTrack), where the click regions and level apply.
    std::size_t total = 0;
    runs_.reserve(song_.GetVoiceData().size());
    for (const auto& [id, track] : song_.GetVoiceData()) {
        TrackEvents events = track->GetEvents();
        runs_.push_back(Run { events.data(), events.size(), track->GetTrackId(), events });
        total += events.size();
    }
    // Tracks in id order, each in tick order already: merging neighbours, the
    // earlier first on a tick, gives what a stable sort by tick would, in a
    // fraction of its time. Only the run of each event is kept afterwards.
    struct Placed {
        std::uint32_t tick;
        std::uint32_t run;
    };
    std::vector<Placed> placed;
    placed.reserve(total);
    // starts has one entry per run plus one: starts[r] is where run r begins in placed, and the
    // last entry is placed.size(), so start(runCount) is the end.
    std::vector<std::size_t> starts { 0 }; // where each run begins, and the end
    for (std::size_t run = 0; run < runs_.size(); ++run) {
        for (std::size_t i = 0; i < runs_[run].size; ++i) {
            placed.push_back(Placed { runs_[run].events[i].tick, static_cast<std::uint32_t>(run) });
        }
        starts.push_back(placed.size());
    }
    auto byTick = [](const Placed& a, const Placed& b) { return a.tick < b.tick; };
    auto start = [&](std::size_t run) { return placed.begin() + static_cast<std::ptrdiff_t>(starts[run]); };
    const std::size_t runCount = runs_.size();
    // Bottom-up merge: each pass merges the run blocks [i, i+width) and [i+width, i+2*width). With
    // 5 runs, width 1 merges 0+1 and 2+3, width 2 merges 0-1 with 2-3, and width 4 merges 0-3 with
    // 4. inplace_merge keeps the first range's elements first on equal ticks, so the lower run
    // stays first.
    for (std::size_t width = 1; width < runCount; width *= 2) {
        for (std::size_t i = 0; i + width < runCount; i += 2 * width) {
            std::inplace_merge(start(i), start(i + width), start(std::min(i + 2 * width, runCount)), byTick);
        }
    }
    eventCount_ = total;
    // Run indices 0 to 255 fit in one byte; more runs take 16-bit entries. Only one of order_ and
    // wideOrder_ is filled.
    if (runs_.size() <= 256) {
        order_.reserve(total);
        for (const Placed& p : placed) {
            order_.push_back(static_cast<std::uint8_t>(p.run));
        }
    } else {
        wideOrder_.reserve(total);
        for (const Placed& p : placed) {
            wideOrder_.push_back(static_cast<std::uint16_t>(p.run));
        }
    }
    cursors_.assign(runCount, 0);
    chaseCursors_.assign(runCount, 0);
    loaded_ = true;
    // Cursors come from positionTick_, which also puts a stream reloaded after ReleaseEvents back
    // where it was.
    PlaceCursorsLocked();
}

void MidiStream::PlaceCursorsLocked()
{
    // Play order is by tick, so the events before the position are a head of every run.
    readIndex_ = 0;
    for (std::size_t run = 0; run < runs_.size(); ++run) {
        const Run& r = runs_[run];
        // Events exactly at positionTick_ are not counted as before it, so they play on resume;
        // for example, ticks {0, 480, 480, 960} with a position of 480 give cursor 1.
        const MidiEvent* first = std::lower_bound(r.events, r.events + r.size, positionTick_,
            [](const MidiEvent& e, unsigned int t) { return e.tick < t; });
        cursors_[run] = static_cast<std::size_t>(first - r.events);
        readIndex_ += cursors_[run];
    }
}

MidiStream::StreamEvent MidiStream::EventOf(std::size_t run, std::size_t index) const
{
    const Run& r = runs_[run];
    const MidiEvent& e = r.events[index];
    return StreamEvent { e.tick, r.trackId, e.status, e.data1, e.data2 };
}

void MidiStream::EnqueueInitialEvents(unsigned int toTick, signed char transposition, MidiBuffer& buffer)
{
    std::lock_guard lock(mutex_);
    // Starts clean: every sounding note is released and all controllers and programs are chased
    // unconditionally. The flags are then cleared so PrepareLocked does not repeat the work, and
    // ChaseLocked loads the events itself, so this works after ReleaseEvents too.
    ReleaseAllLocked(buffer);
    ChaseLocked(buffer, false);
    needsRelease_ = needsChase_ = needsProgramChase_ = false;
    PrepareLocked(buffer);
    EnqueueUpToLocked(toTick, transposition, buffer);
}

void MidiStream::EnqueueEvents(
    unsigned int toTick, signed char transposition, MidiBuffer& buffer, bool transpositionChanged)
{
    std::lock_guard lock(mutex_);
    // With a changed transposition, every sounding note is cut now rather than left to its own
    // note-off.
    if (transpositionChanged) {
        ReleaseAllLocked(buffer);
    }
    PrepareLocked(buffer);
    EnqueueUpToLocked(toTick, transposition, buffer);
}

void MidiStream::EnqueueEventsWithPersistence(
    unsigned int toTick, signed char first, signed char second, MidiBuffer& buffer, bool jumped)
{
    std::lock_guard lock(mutex_);
    // A jump also re-sends controller state at the next prepare, while a mere difference between
    // the two transpositions only releases notes. second is only compared; events play with first.
    if (jumped) {
        needsRelease_ = true;
        needsChase_ = true;
    } else if (first != second) {
        needsRelease_ = true;
    }
    PrepareLocked(buffer);
    EnqueueUpToLocked(toTick, first, buffer);
}

void MidiStream::EnqueueAttacca(unsigned int toTick, signed char transposition, MidiBuffer& buffer)
{
    // The next song starts the way a primed song does.
    EnqueueInitialEvents(toTick, transposition, buffer);
}

void MidiStream::AllNotesOff(signed char /*transposition*/, MidiBuffer& buffer)
{
    // Each note goes off with the pitch it went out with, whatever the key now is.
    std::lock_guard lock(mutex_);
    ReleaseAllLocked(buffer);
}

void MidiStream::Seek(unsigned int tick)
{
    std::lock_guard lock(mutex_);
    // Only the position and flags change here; nothing is sent until the next enqueue runs
    // PrepareLocked. An unloaded stream gets its cursors when it loads.
    positionTick_ = tick;
    if (loaded_) {
        PlaceCursorsLocked();
    }
    needsRelease_ = true;
    needsChase_ = true;
}

unsigned int MidiStream::GetTickIndex() const
{
    std::lock_guard lock(mutex_);
    return positionTick_;
}

void MidiStream::FollowMidiProgramChanges()
{
    std::lock_guard lock(mutex_);
    // Every user program is forgotten, and the song's programs are re-sent at the next prepare
    // without the controller chase.
    userPrograms_.clear();
    needsProgramChase_ = true;
}

void MidiStream::SetUserProgramChange(unsigned short trackId, unsigned char program)
{
    std::lock_guard lock(mutex_);
    // The mask keeps MIDI's 0 to 127; for example, 130 becomes 2. No chase is asked for, so the
    // program is heard at the track's next program change or chase.
    userPrograms_[trackId] = static_cast<unsigned char>(program & 0x7F);
}

void MidiStream::SetUserProgramChanges(const std::map<unsigned short, unsigned char>& programs)
{
    std::lock_guard lock(mutex_);
    // Computed before clearing, since the old map is gone afterwards; new or changed programs
    // alone ask for no chase.
    const bool dropped = std::any_of(userPrograms_.begin(), userPrograms_.end(),
        [&](const auto& entry) { return programs.find(entry.first) == programs.end(); });
    userPrograms_.clear();
    for (const auto& [id, program] : programs) {
        userPrograms_[id] = static_cast<unsigned char>(program & 0x7F);
    }
    if (dropped) {
        // A track that follows the song again gets the song's program back.
        needsProgramChase_ = true;
    }
}

void MidiStream::SendAllNotesOffForMutedTracks()
{
    std::lock_guard lock(mutex_);
    // Only a flag: the notes go off at the next PrepareLocked.
    releaseMuted_ = true;
}

std::map<unsigned short, std::string> MidiStream::GetTrackNamesByTrackId() const
{
    std::map<unsigned short, std::string> names;
    for (const auto& [id, track] : song_.GetVoiceData()) {
        names.emplace(id, track->GetTrackName());
    }
    return names;
}

void MidiStream::PrepareLocked(MidiBuffer& buffer)
{
    // Every enqueue comes here first: a stream whose events were released
    // takes them again, at the position it had.
    LoadLocked();
    // Release comes before the chase, so notes go off before state is re-sent. A full chase
    // includes programs, so it clears the program request too.
    if (needsRelease_) {
        ReleaseAllLocked(buffer);
        needsRelease_ = false;
    }
    if (needsChase_) {
        ChaseLocked(buffer, false);
        needsChase_ = false;
        needsProgramChase_ = false;
    } else if (needsProgramChase_) {
        ChaseLocked(buffer, true);
        needsProgramChase_ = false;
    }
    const std::uint64_t version = mutes_.GetVersion();
    // Any change to the shared mutes bumps their version, so a mute made through the collection
    // reaches this stream at its next prepare.
    if (releaseMuted_ || version != mutesVersionSeen_) {
        mutesVersionSeen_ = version;
        releaseMuted_ = false;
        ReleaseMutedLocked(buffer);
    }
}

void MidiStream::EnqueueUpToLocked(unsigned int toTick, int transposition, MidiBuffer& buffer)
{
    // Stops at the first event at or after toTick, so an event exactly at toTick waits for the
    // next call.
    while (readIndex_ < eventCount_) {
        const std::size_t run = RunAt(readIndex_);
        const StreamEvent e = EventOf(run, cursors_[run]);
        if (e.tick >= toTick) {
            break;
        }
        HandleEventLocked(e, transposition, buffer);
        // The order list names the run, and that run's cursor names which of its events comes
        // next.
        ++cursors_[run];
        ++readIndex_;
    }
    // The position never moves back here: after a seek to 1920, a call with toTick 960 leaves
    // 1920.
    positionTick_ = std::max(positionTick_, toTick);
}

void MidiStream::HandleEventLocked(const StreamEvent& e, int transposition, MidiBuffer& buffer)
{
    const std::uint8_t kind = e.status & 0xF0;
    const int channel = e.status & 0x0F;
    // A note-on with velocity 0 counts as a note-off, as MIDI allows.
    const bool noteOn = kind == MidiEvent::kNoteOn && e.data2 != 0;
    const bool noteOff = kind == MidiEvent::kNoteOff || (kind == MidiEvent::kNoteOn && e.data2 == 0);

    if (noteOn) {
        // A muted note-on leaves no slot, so its note-off is dropped as well.
        if (mutes_.IsMuted(e.trackId)) {
            return;
        }
        const int out = Transposed(e.data1, channel, transposition);
        if (out < 0 || out > 127) {
            return; // out of the keyboard: not played, so never to be released
        }
        // Keyed by channel and the untransposed song key, so the matching note-off finds the pitch
        // that really sounded even if the transposition changed in between.
        Sounding& slot = sounding_[channel][e.data1];
        if (slot.outNote >= 0) {
            // The same key again before its release: release the old one first.
            buffer.AddMessage(e.tick, slot.trackId, static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                static_cast<std::uint8_t>(slot.outNote), 0);
            // The old note leaves and the new one enters, so soundingCount_ is unchanged over the
            // pair.
            --soundingCount_;
        }
        slot.outNote = static_cast<std::int16_t>(out);
        slot.trackId = e.trackId;
        ++soundingCount_;
        buffer.AddMessage(e.tick, e.trackId, e.status, static_cast<std::uint8_t>(out), e.data2);
        return;
    }
    if (noteOff) {
        Sounding& slot = sounding_[channel][e.data1];
        if (slot.outNote < 0) {
            return; // never sounded (muted, out of range) or already released
        }
        // Goes out as a kNoteOff status even when the song used a zero-velocity note-on; it
        // carries the song's release velocity and the track that started the note.
        buffer.AddMessage(e.tick, slot.trackId, static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
            static_cast<std::uint8_t>(slot.outNote), e.data2);
        slot.outNote = -1;
        --soundingCount_;
        return;
    }
    if (kind == MidiEvent::kPolyPressure) {
        // Pressure follows the sounding pitch and is dropped for a key that is not sounding.
        const Sounding& slot = sounding_[channel][e.data1];
        if (slot.outNote >= 0) {
            buffer.AddMessage(e.tick, e.trackId, e.status, static_cast<std::uint8_t>(slot.outNote), e.data2);
        }
        return;
    }
    if (kind == MidiEvent::kProgramChange) {
        // A user program for the track replaces the song's.
        buffer.AddMessage(
            e.tick, e.trackId, e.status, static_cast<std::uint8_t>(ProgramForLocked(e.trackId, e.data1)), 0);
        return;
    }
    // Controllers, pitch bend, channel pressure and anything else pass through unchanged, from
    // muted tracks too.
    buffer.AddMessage(e.tick, e.trackId, e.status, e.data1, e.data2);
}

void MidiStream::ReleaseAllLocked(MidiBuffer& buffer)
{
    // The count lets a stream with nothing sounding skip the scan of every slot.
    if (soundingCount_ == 0) {
        return;
    }
    for (int channel = 0; channel < 16; ++channel) {
        for (Sounding& slot : sounding_[channel]) {
            if (slot.outNote >= 0) {
                // Releases go through AddImmediate, marked kRelease, rather than at an event tick.
                buffer.AddImmediate(slot.trackId, static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                    static_cast<std::uint8_t>(slot.outNote), 0, BufferEvent::kRelease);
                slot.outNote = -1;
            }
        }
    }
    soundingCount_ = 0;
}

void MidiStream::ReleaseMutedLocked(MidiBuffer& buffer)
{
    if (soundingCount_ == 0) {
        return;
    }
    for (int channel = 0; channel < 16; ++channel) {
        for (Sounding& slot : sounding_[channel]) {
            // Only muted tracks' notes go off, and others keep sounding; the count falls by one
            // per released note.
            if (slot.outNote >= 0 && mutes_.IsMuted(slot.trackId)) {
                buffer.AddImmediate(slot.trackId, static_cast<std::uint8_t>(MidiEvent::kNoteOff | channel),
                    static_cast<std::uint8_t>(slot.outNote), 0, BufferEvent::kRelease);
                slot.outNote = -1;
                --soundingCount_;
            }
        }
    }
}

int MidiStream::ProgramForLocked(unsigned short trackId, int songProgram) const
{
    auto it = userPrograms_.find(trackId);
    // songProgram may be -1 from a chase that found no program, and callers skip negative results.
    return it == userPrograms_.end() ? songProgram : it->second;
}

void MidiStream::ChaseLocked(MidiBuffer& buffer, bool programsOnly)
{
    LoadLocked();
    // Chase state is rebuilt from scratch each time, where -1 means never set.
    for (ChannelState& state : chase_) {
        state.program = -1;
        std::fill(std::begin(state.cc), std::end(state.cc), static_cast<std::int16_t>(-1));
        state.pitchBend = -1;
        state.pressure = -1;
        state.trackId = 0;
        state.used = false;
    }
    std::fill(chaseCursors_.begin(), chaseCursors_.end(), 0);
    // Replays every event before the position through separate chaseCursors_, so the play cursors
    // stay put. The last value per channel wins, and trackId ends as the last track that used the
    // channel, note events included.
    for (std::size_t i = 0; i < readIndex_; ++i) {
        const std::size_t run = RunAt(i);
        const StreamEvent e = EventOf(run, chaseCursors_[run]++);
        ChannelState& state = chase_[e.status & 0x0F];
        switch (e.status & 0xF0) {
        case MidiEvent::kControlChange:
            // The mask keeps the controller number within 0 to 127.
            state.cc[e.data1 & 0x7F] = e.data2;
            break;
        case MidiEvent::kProgramChange:
            state.program = e.data1;
            break;
        case MidiEvent::kPitchBend:
            // 14 bits from LSB data1 and MSB data2; for example, data1 0 and data2 64 give 8192.
            state.pitchBend = (e.data2 << 7) | e.data1;
            break;
        case MidiEvent::kChannelPressure:
            state.pressure = e.data1;
            break;
        default:
            break;
        }
        state.trackId = e.trackId;
        state.used = true;
    }
    // Tracks with a program of the user's get it even where the song has none yet.
    for (const auto& [trackId, program] : userPrograms_) {
        const VoiceTrack* track = song_.GetVoiceData().get(trackId);
        if (track) {
            ChannelState& state = chase_[track->GetMidiChannel() & 0x0F];
            // A channel the song already used keeps its track, so the user program applies there
            // only if it belongs to that track.
            if (!state.used) {
                state.trackId = trackId;
                state.used = true;
            }
        }
    }
    for (int channel = 0; channel < 16; ++channel) {
        const ChannelState& state = chase_[channel];
        if (!state.used) {
            continue;
        }
        const auto cc = static_cast<std::uint8_t>(MidiEvent::kControlChange | channel);
        if (!programsOnly) {
            // Bank select MSB (0) and LSB (32) go out before the program change, which MIDI reads
            // against the selected bank.
            if (state.cc[0] >= 0) {
                buffer.AddImmediate(
                    state.trackId, cc, 0, static_cast<std::uint8_t>(state.cc[0]), BufferEvent::kControl);
            }
            if (state.cc[32] >= 0) {
                buffer.AddImmediate(
                    state.trackId, cc, 32, static_cast<std::uint8_t>(state.cc[32]), BufferEvent::kControl);
            }
        }
        const int program = ProgramForLocked(state.trackId, state.program);
        // A negative program means neither the song nor the user set one, so none is sent.
        if (program >= 0) {
            buffer.AddImmediate(state.trackId, static_cast<std::uint8_t>(MidiEvent::kProgramChange | channel),
                static_cast<std::uint8_t>(program), 0, BufferEvent::kControl);
        }
        if (programsOnly) {
            continue;
        }
        // Controllers 0 and 32 went out before the program, so the loop starts at 1 and skips 32.
        for (int controller = 1; controller < 128; ++controller) {
            if (controller == 32 || !IsChasedController(controller) || state.cc[controller] < 0) {
                continue;
            }
            buffer.AddImmediate(state.trackId, cc, static_cast<std::uint8_t>(controller),
                static_cast<std::uint8_t>(state.cc[controller]), BufferEvent::kControl);
        }
        // A bend of exactly 8192 is not sent.
        if (state.pitchBend >= 0 && state.pitchBend != 8192) {
            buffer.AddImmediate(state.trackId, static_cast<std::uint8_t>(MidiEvent::kPitchBend | channel),
                static_cast<std::uint8_t>(state.pitchBend & 0x7F),
                static_cast<std::uint8_t>(state.pitchBend >> 7), BufferEvent::kControl);
        }
        if (state.pressure >= 0) {
            buffer.AddImmediate(state.trackId,
                static_cast<std::uint8_t>(MidiEvent::kChannelPressure | channel),
                static_cast<std::uint8_t>(state.pressure), 0, BufferEvent::kControl);
        }
    }
}

} // namespace mivo_midi
