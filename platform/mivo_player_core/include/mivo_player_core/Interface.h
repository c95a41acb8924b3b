#pragma once

#include <mivo_player_core/mivo_audio/VolumeType.h>

#include <kit/NumericStringCompare.h>
#include <kit/Types.h>
#include <mivo_core/CL/NetworkPath.h>
#include <mivo_core/CL/OutputPath.h>
#include <mivo_core/CL/SongLog.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/TL/Timeline.h>
#include <mivo_core/TL/TimelineSequence.h>
#include <mivo_core/cmn/FileVersion.h>
#include <mivo_core/cmn/MivoEvent.h>
#include <mivo_core/mivo_midi/ShowData.h>
#include <mivo_midi/MidiEndPoint.h>
#include <mivo_midi/midi_commands/LearnedCommand.h>
#include <mivo_player_core/SaveRefusedError.h>
#include <mivo_player_core/queries/LoadRepairs.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class InterfacePlayerTransport;
class Player;
class ShowControl;

namespace CL {
class ChangeLog;
class Editor;
} // namespace CL
namespace midi_commands {
class CommandProcessor;
}
namespace mivo_midi {
class MidiInput;
}
namespace mivo_sec {
class CipherStream;
}

// The app's handle of one loaded show: its show data, its changelog (the newest
// "*.logdata" file of the show folder that reads, or a new empty one), the key of its score
// package, and every transport, position, changelog, output-path, network, MIDI
// remote, volume and device operation the app has. A product's player class
// derives from it and supplies the player (GetPlayer and SetPlayerTransport).
//
// The app holds it as std::shared_ptr<Interface> and calls Shutdown before it
// drops it. Operations that this product cannot serve throw
// kit::NotImplementedError with a sentence; an unknown song, bar, page or
// destination throws std::out_of_range; a player that is not there (during
// construction, after Shutdown) throws kit::RuntimeError.
//
// Threads: the GUI thread, except the MIDI remote commands, which run on the MIDI
// input thread. The changelog editor is the GUI thread's alone.
//
// The virtual operations come in a fixed slot order; keep it when adding any.
class Interface {
public:
    // Reads the show folder: "show.json", the songs, the key file when the show has
    // a score package, and the newest changelog that can be read (newer ones that
    // cannot are left as they are and listed by GetUnreadChangeLogs). Throws
    // kit::IoError for a show folder that is missing or cannot be read. Makes the
    // show folder the process-wide `directories` and the changelog the active one
    // (mivo_ext::SetActiveChangeLog).
    Interface(const std::string& showFolder, const std::string& dataFolder);
    virtual ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // --- Virtual operations, in slot order ---

    // The score package, deciphered; the interface keeps ownership.
    virtual mivo_sec::CipherStream* GetScoreTar() = 0;
    // The audio device the player's output should use ("" for the default): an
    // ALSA device name from sfx's device list. The synthesizer opens it when
    // playback next starts; one that cannot be opened then gives the default.
    virtual void SetOutputDeviceUid(const char* uid);
    virtual std::string GetOutputDeviceUid();
    // Linear level 0 to 1 (clamped); true when taken.
    virtual bool SetVolume(double level);
    virtual bool SetVolume(double level, mivo_audio::VolumeType type);
    virtual double GetVolume();
    virtual double GetVolume(mivo_audio::VolumeType type);
    // Song number to title, in show order.
    virtual std::map<std::string, std::string, kit::NumericStringCompare> GetSongNamesBySongNumber() = 0;
    virtual void SetOscControlDefaultPort(unsigned short port);
    // OSC cues of the changelog are handed on while on (see the product's class).
    virtual void DoOscProcessing(bool on);
    virtual unsigned int GetCurrentStartTickIndex() = 0;
    virtual std::map<unsigned char, std::string> GetCommandNames();
    // Opens the MIDI input source with that index in GetMidiSources' list (a
    // negative index closes the open one). Throws kit::IoError when the source
    // cannot be opened; no source is open then. Listing and opening may wait on
    // a MIDI system (a JACK server) for a while: not from the GUI thread. A
    // source that goes away by itself is closed and `midiSourceClosed` notified.
    virtual void SetMidiSource(int sourceIndex);

protected:
    // A conduct-beat command is learned for the open MIDI source.
    virtual bool GetHasConductBeat();
    // Opens the changelog named by the changelog file name (a new empty one when
    // there is none) and makes it the one that plays. Keeps the previous one when
    // the file cannot be opened.
    virtual void LoadChangeLogEditor();
    // Puts the loaded show into play: its folder becomes the process-wide
    // `directories`. A product's class also loads the first song into its player.
    virtual void LoadShowData();
    virtual Player& GetPlayer() = 0;

public:
    // The numbers of the songs whose every track starts muted, in show order:
    // they play silent until a track is unmuted. None in a product without a mixer.
    virtual std::vector<std::string> GetSongsWhoseTracksAllStartMuted();

    // --- Transport ---
    void Play();
    // fadeCompleted: true when the pause ends a fade that ran out; the player
    // pauses the same either way.
    void Pause(bool fadeCompleted = false);
    void Continue();
    void Stop();
    bool IsStopped();
    void FlowControlExit();
    // True when the show had no next song (the position then goes to tick 0).
    bool NextSong();
    void PrevSong();
    // Fade: to silence over `seconds`, then faded. FadeTo: to `level` percent of
    // full, which becomes the master volume. `done` runs when the fade has ended,
    // on the player's fade thread (see Player::Fade).
    void Fade(std::function<void()> done, float seconds);
    void FadeTo(std::function<void()> done, float seconds, float level);
    // Back to the master volume; no longer faded.
    void CancelFade();
    bool GetIsPlaying();
    bool GetIsPaused();
    bool GetIsFaded();
    void SetTempoScale(double scale);
    void SetTransposition(int semitones);
    // Stops the player and closes the MIDI input; any number of times. Every
    // transport call does nothing afterwards.
    void Shutdown();
    bool IsShutDown() const { return shutDown_.load(); }

    // --- Position (ticks of the loaded song) ---
    // The tick the GUI shows (the one sounding while playing).
    unsigned int GetTickIndex();
    void Seek(unsigned int tick);
    // Goes to the downbeat of the bar with that label in the loaded song; false
    // (nothing moves) when the song has no such bar.
    bool SeekToBar(const std::string& barLabel);
    void SeekLeft();
    void SeekRight();
    void SeekToNextMeasure();
    void SeekToPreviousMeasure();
    void LoadSong(const std::string& songNumber);
    void LoadSongAtTime(const std::string& songNumber, unsigned int tick);
    // The show's own spelling of a song number typed or sent by someone: the same
    // text, else the same text ignoring case and surrounding blanks, else the
    // same number ("02" for "2"). SongExists is false / GetActualSongNumber
    // throws std::out_of_range when none matches.
    bool SongExists(const std::string& songNumber);
    std::string GetActualSongNumber(const std::string& songNumber);
    std::string GetCurrentSongNumber();
    // Where score page `page` begins: the page itself, else the nearest listed
    // page below it. std::out_of_range when no page at or below it is listed.
    std::pair<std::string, unsigned int> LookupPage(unsigned int page);
    // The position of the loaded song's edit grid nearest to `tick` (as a click on
    // the timeline finds it), or with `atOrBefore` the last one at or before it.
    // With `useClickGrid` false the grid leaves the click edits out (the click
    // tool's own grid).
    TL::BarsBeats GetBarBeatByTick(unsigned int tick, bool useClickGrid = true, bool atOrBefore = false);
    std::string GetBarString(unsigned int tick);
    std::string GetBarString(const std::string& songNumber, unsigned int tick);
    // The song's edit grid, the positions edits are placed on: its beats, finer or
    // coarser inside click regions; with `useClickGrid` false the time
    // signatures' own beats.
    TL::TimelineSequence<TL::BarsBeats> GetBarsBeats(const std::string& songNumber, bool useClickGrid = true);
    TL::Timeline GetTimeline();
    unsigned int GetSongStartTickIndex(const std::string& songNumber);
    unsigned int GetSongLength(const std::string& songNumber);
    unsigned int GetSongAudioStartTick(const std::string& songNumber);
    unsigned int GetSongAudioEndTick(const std::string& songNumber);
    unsigned int GetMinStartTickIndex();
    std::string GetShowDirectory() const { return showFolder; }

    // --- Changelog ---
    // Valid until the changelog is replaced (SetChangelogFilename) or the
    // interface goes. GUI thread only.
    CL::Editor* GetChangeLogEditor();
    // The edits changed: the loaded song's edits are read again for playback.
    void LoadNewChangeLog();
    // Saves the changelog as version major.minor into the show folder and makes
    // that file the one in use; returns its file name. The new file takes the
    // mode and group of the file in use (the version it was made from). Refused
    // (CL::EditorError) while the changelog is read-only; std::out_of_range for
    // a part outside 0 to 65535; kit::IoError when it cannot be written.
    //
    // Refused too (SaveRefusedError), whatever the version asked, while a
    // version at or above the one in use could not be read when the show opened
    // (GetUnreadChangeLogs: the disk failed to give it, not damaged): a version
    // saved now would order above it and every later start would open these
    // edits in its place, without its own. The edits are then kept in a file
    // of the show folder that no start opens as a version (GetKeptEditsFiles),
    // and the exception's sentence says which. Once the edits kept in that file
    // (OpenKeptEdits) are saved as a version, the file goes.
    std::string SaveChangelog(int major, int minor);
    // Writes the changelog as version major.minor into another folder, under the
    // name SaveChangelog would give it, and returns that name; the changelog in
    // use, its version and the show folder stay as they are. Refused and thrown
    // as SaveChangelog is (a share would make the version the team opens), and
    // made as private as the file in use, as a saved version is.
    std::string SaveChangelogCopy(const std::string& folder, int major, int minor);
    // The same for `edits` (the changelog as it was at some moment) in place of
    // the changelog in use. A refusal keeps the changelog in use (this
    // session's newest edits), as SaveChangelog's does.
    std::string SaveChangelogCopy(
        const CL::ChangeLog& edits, const std::string& folder, int major, int minor);
    // The bare file name of the changelog in use; empty for a new one not yet saved.
    std::string GetChangelogFilename();
    // A changelog file passed over at construction because it could not be read.
    struct UnreadChangeLog {
        std::string fileName;
        // The version its name gives.
        cmn::FileVersion version;
        // The reader's sentence: the file and what is wrong with it.
        std::string reason;
        // Its content is wrong (CL::ChangeLogVersionError); false where the
        // file could not be read at all (a failing disk), which says nothing
        // of its content.
        bool damaged = true;
    };
    // Those newer than the one in use, newest first; empty when the newest read.
    const std::vector<UnreadChangeLog>& GetUnreadChangeLogs() const { return unreadChangeLogs_; }
    // The one that refuses every save now (SaveChangelog): the newest at or
    // above the version in use that the disk failed to give; null when none.
    const UnreadChangeLog* VersionRefusingSaves() const;
    // The files of the show folder that hold edits a refused save kept
    // (SaveChangelog), newest first; bare names.
    std::vector<std::string> GetKeptEditsFiles() const;
    // Whether a bare file name is one of those.
    static bool IsKeptEditsFileName(const std::string& fileName);
    // The one of those that the edits in use went to (a refused save) or came
    // from (OpenKeptEdits); empty for none.
    const std::string& GetKeptEditsFileInUse() const { return keptEditsFileName_; }
    // Whether that file holds the edits in use as they are now: not edited
    // since.
    bool KeptEditsFileHoldsEdits() const;
    // Puts the edits kept in that file in place of the changelog's: the version
    // and the file in use stay (the next save follows them, its edits those
    // kept). Its errors are those of SetChangelogFilename; on any of them the
    // changelog in use stays.
    void OpenKeptEdits(const std::string& fileName);
    // Plays the changelog file of that name in the show folder. The name must be a
    // bare "*.logdata" file name (std::invalid_argument otherwise); the file's
    // errors are those of the constructor, and on any of them the changelog in use
    // stays.
    void SetChangelogFilename(const std::string& fileName);
    // "major.minor"
    std::string GetLogVersion();
    UInt8 GetAttacca(const std::string& songNumber);
    void SetAttacca(const std::string& songNumber, UInt8 state);
    // The loaded song's edits (an empty log when it has none); valid as the editor.
    const CL::SongLog& GetSongLog();
    // Shows the current position, tempo, key and so on once.
    void UpdateOnce();

    // --- Edit queries (the edit tools, lists and reports) ---
    // The last position of the loaded song's edit grid at or before `tick`.
    TL::BarsBeats GetBarBeatLeftByTick(unsigned int tick);
    // How far an event may be shifted past the grid position at `tick` and still
    // lie before the next one; 0 when no position lies at `tick`.
    unsigned int GetAvailableShiftAfterBarBeat(unsigned int tick, bool useClickGrid = true);
    // Copies of the loaded song's events as the event list shows them (all but
    // markers), and the same for every song of the show (byte-wise song order).
    std::vector<std::unique_ptr<cmn::MivoEvent>> GetChangeLogPanelEvents();
    std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>> GetChangeLogPanelEventsForAllSongs();
    // The click resolutions that fit the loaded song from `start` to `end`, the
    // score's own first.
    std::vector<int> GetClickValues(unsigned int start, unsigned int end);
    // True when a song ("" for the loaded song) has a click track ("Click" on
    // channel 10): only such a song clicks, so a click edit elsewhere is kept but
    // never heard. std::out_of_range for an unknown song.
    bool HasClickTrack(const std::string& songNumber);
    // A song's markers in tick order ("" for the loaded song); they stay the
    // changelog's (change them through the editor only).
    std::vector<cmn::MivoEvent*> GetMarkers(const std::string& songNumber);
    std::map<std::string, std::vector<std::unique_ptr<cmn::MivoEvent>>> GetMarkersForAllSongs();
    // What loading the changelog in use changed or found (texts of the notices
    // shown after a load; empty / 0 when there is nothing to say).
    std::string GetModifiedClickEditLog();
    std::string GetTempoScaleWarnings();
    int GetInvertedLoopEventCount();
    std::string GetInvertedLoopEventDescription();

    // --- Output paths and OSC destinations (kept in the changelog) ---
    std::map<std::string, CL::OutputPath> GetOutputPathMap();
    void onAddOutputhPath(const CL::OutputPath& path);
    void onRemoveOutputhPath(const CL::OutputPath& path);
    // GUI thread (the editor's).
    CL::NetworkPathVectorT GetNetworks();
    // Any thread (the cue thread): the destination of the changelog that plays,
    // read under its reader lock, so never hold a reader while calling it.
    // std::out_of_range when the changelog has no destination with that id,
    // kit::RuntimeError when no changelog is loaded.
    CL::NetworkPath GetNetwork(const std::string& networkId);

    // --- MIDI remote commands ---
    // Learned commands are kept per MIDI source; commands learned while no source
    // is open are kept apart and never heard. Those of a source the machine lists
    // by name are kept in the show folder (LearnedCommandFile) and come back when
    // a source of that name is next opened for the show.
    std::vector<mivo_midi::MidiEndPoint> GetMidiSources();
    bool HasMidiSource();
    // 0xFF when no source is open.
    UInt8 GetConnectedSourceIndex();
    std::map<unsigned char, midi_commands::LearnedCommand> GetLearnedCommands();
    void LearnMidiCommand(unsigned char commandId);
    bool IsMidiCommandLearning(unsigned char commandId);
    void SetMidiCommand(
        unsigned char commandId, unsigned char status, unsigned char channel, unsigned char note);
    std::vector<int> GetAllowedCommandStatuses();
    // A message as if it came from the open MIDI source.
    void InjectMidiMessage(const std::vector<unsigned char>& message);

    // --- OSC ---
    unsigned short GetOscControlDefaultPort() const { return oscPort_.load(); }
    bool GetOscProcessing() const { return oscProcessing_.load(); }

protected:
    // The concrete player's transport; set once the player exists (null before).
    void SetPlayerTransport(InterfacePlayerTransport* transport) { transport_ = transport; }
    // How a MIDI source is opened (tests stand in for the machine's ports); empty
    // for the machine's MIDI input ports.
    void SetMidiSourceOpener(std::function<bool(int)> opener);
    // Which MIDI sources there are (tests stand in for the machine's); empty for
    // the machine's MIDI input ports.
    void SetMidiSourceLister(std::function<std::vector<mivo_midi::MidiEndPoint>()> lister);
    // The MIDI input the sources are listed and opened on (a test's own JACK
    // server); empty for the machine's.
    void SetMidiInputMaker(std::function<std::unique_ptr<mivo_midi::MidiInput>()> maker);
    ShowControl& GetShowControl();
    mivo_midi::ShowData& GetShowData() { return showData; }

    const std::string showFolder;
    const std::string dataFolder;
    // The score package's file name in the show folder and its key.
    std::string scoreFileName;
    std::vector<unsigned char> keyBytes;

private:
    InterfacePlayerTransport& Transport();
    const mivo_midi::SongData& SongOrThrow(const std::string& songNumber) const;
    const mivo_midi::SongData& CurrentSong();
    // Reads show.json, the songs and the key file.
    void ReadShow_();
    // Reads a changelog file and repairs what will not play as written.
    void OpenChangeLog_(const std::string& fileName);
    // Throws SaveRefusedError, once the edits are kept, while a version at or
    // above the one in use could not be read.
    void RefuseSaveAboveUnread_();
    // Writes the edits into the file of kept edits (a new one unless the
    // changelog holds one's edits already) and returns its name; a new file is
    // as private as the file in use, else the unread one at `unreadPath`.
    std::string KeepEdits_(const std::string& unreadPath);
    // The file in use, as the file a new version is made from ("" for none).
    std::string MadeFrom_() const;
    // Opens the newest changelog file that reads (an empty changelog when none
    // does) and keeps the ones passed over in unreadChangeLogs_.
    void OpenNewestReadableChangeLog_();
    // Makes `changelog` the one in use (an editor over it, the geometry handed
    // over, registered as the active changelog) and forgets the previous one.
    void UseChangeLog_(std::shared_ptr<CL::ChangeLog> changelog, std::string fileName,
        mivo_ext::queries::LoadRepairs repairs);
    std::vector<TL::BarsBeats> EditGrid_(const std::string& songNumber, bool useClickGrid);
    void UnregisterActiveChangeLog_();
    // The base name new changelog files get when none is in use.
    std::string NewChangeLogBaseName_() const;
    // The base name the next saved version gets.
    std::string ChangeLogBaseName_() const;
    // The show control reads the edits again, through the player where there is one.
    void ReloadEdits_();
    midi_commands::CommandProcessor& ProcessorFor_(int sourceIndex);
    void OnRemoteCommand_(unsigned char commandId);
    void DeliverMidiMessage_(const std::vector<unsigned char>& message);
    void CloseMidiInput_();
    // The MIDI input, made on first use.
    std::shared_ptr<mivo_midi::MidiInput> MidiInput_();
    // The input's own thread: the open source went away by itself.
    void OnMidiSourceClosed_();
    void ReadLearnedCommands_();
    // Gives a source opened for the first time the commands kept for its name.
    void RestoreLearnedCommands_(int sourceIndex, const std::string& sourceName);
    // Keeps the commands of that source in the show folder (when it has a name).
    void SaveLearnedCommands_(int sourceIndex);
    // Saves once the command being learned is no longer learning.
    void SaveFinishedLearn_(midi_commands::CommandProcessor& processor, int sourceIndex);

    mivo_midi::ShowData showData;
    // The changelog in use and its editor (the editor changes it).
    std::shared_ptr<CL::ChangeLog> changelog_;
    std::unique_ptr<CL::Editor> editor_;
    std::string changelogFileName_;
    std::vector<UnreadChangeLog> unreadChangeLogs_;
    // The file of kept edits that the changelog in use holds (this session's,
    // or one opened); empty for none.
    std::string keptEditsFileName_;
    // The edits that file holds, as they were kept or opened.
    std::shared_ptr<const CL::ChangeLog> keptEdits_;
    mivo_ext::queries::LoadRepairs repairs_;
    CL::SongLog emptySongLog_;
    InterfacePlayerTransport* transport_ = nullptr;
    std::atomic<bool> shutDown_ { false };

    std::mutex deviceMutex_;
    std::string outputDeviceUid_;
    std::atomic<unsigned short> oscPort_ { 0 };
    std::atomic<bool> oscProcessing_ { false };

    // MIDI remote: one command processor per source index (-1: none open). The
    // processors live as long as the interface, so a message being delivered
    // never meets a destroyed one.
    std::mutex midiMutex_;
    std::map<int, std::unique_ptr<midi_commands::CommandProcessor>> commandProcessors_;
    int openSourceIndex_ = -1;
    std::function<bool(int)> midiSourceOpener_;
    std::function<std::vector<mivo_midi::MidiEndPoint>()> midiSourceLister_;
    // The name each opened source had, and the sources given their kept commands.
    std::map<int, std::string> sourceNames_;
    std::set<int> restoredSources_;
    // The command whose learning was asked for and is not yet saved; -1 for none.
    std::atomic<int> learningCommand_ { -1 };
    // The learned-command file's content; taken before midiMutex_ when both are.
    std::mutex commandFileMutex_;
    std::map<std::string, std::map<unsigned char, midi_commands::LearnedCommand>> keptCommands_;
    // The file could not be read (a failing disk): it is kept for the next
    // start, so no learn of this session writes over it (under commandFileMutex_).
    bool commandFileUnread_ = false;
    std::function<std::unique_ptr<mivo_midi::MidiInput>()> midiInputMaker_;
    // One change of source at a time: the MIDI Manager makes them off the GUI
    // thread, and a second window's may meet the first's. Never under midiMutex_.
    std::mutex sourceChangeMutex_;
    // Shared with a listing or opening under way on another thread while the
    // player shuts down.
    std::shared_ptr<mivo_midi::MidiInput> midiInput_;
};
