#pragma once

#include <QPointer>

#include <kit/NumericStringCompare.h>
#include <kit/Types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Interface;
class QQuickView;

namespace mivo::qt {
class NoticeKeeper;
class NoticeQueue;
} // namespace mivo::qt

namespace CL {
class Editor;
}
namespace cmn {
class MivoEvent;
}

namespace mivo {

// The loaded show as the windows see it: its player, its songs in song-number
// order, its folder and the changelog editor. Every edit reaches the editor
// through GetEditorForEditing, which pauses playback first, so nothing is edited
// under a playing song.
//
// After a show or a changelog is loaded it shows, each in a window of its own,
// what the player repaired or found on load, titled with what it tells. They
// wait their turn in the program's notice queue like every other notice, so
// they come one at a time, each in front of the window in front. Those windows
// are kept here: a closed one is deleted, and the one still open and those
// still waiting go with the show manager. Without the main window's queue they
// come through a queue of their own, one at a time, standing on their own.
//
// GUI thread only.
class ShowManager {
public:
    explicit ShowManager(std::shared_ptr<Interface> player, qt::NoticeQueue* notices = nullptr);
    ~ShowManager();

    ShowManager(const ShowManager&) = delete;
    ShowManager& operator=(const ShowManager&) = delete;

    // Takes the show's player; refuses (std::runtime_error, nothing changed) when
    // one is held already.
    void SetPlayer(std::shared_ptr<Interface> player);
    // Plays another changelog file of the show (a bare file name).
    void LoadChangelog(const std::string& changelogName);
    // Plays the edits a refused save kept in that file (Interface::OpenKeptEdits).
    void LoadKeptEdits(const std::string& fileName);

    // Pauses playback, then hands out the editor.
    CL::Editor* GetEditorForEditing();
    // Read-only use; playback goes on.
    CL::Editor* GetEditor() const { return editor; }
    std::shared_ptr<Interface> GetPlayer() const { return player; }

    const std::map<std::string, std::string, kit::NumericStringCompare>& GetSongs() const { return songs; }
    const std::vector<std::pair<std::string, std::string>>& GetSongList() const { return songList; }
    const std::filesystem::path& GetShowDirectory() const { return showDirectory; }

    std::string GetCurrentSongNumber();
    std::string GetBarString(UInt32 tick);
    std::vector<std::unique_ptr<cmn::MivoEvent>> GetChangeLogPanelEvents();
    std::string GetLogVersion();
    // The loaded song's markers in tick order.
    std::vector<cmn::MivoEvent*> GetMarkers();
    // Where a marker at `tick` stands, as bar and beat: "12:3".
    std::string GetMarkerLocation(UInt32 tick);
    UInt32 GetSongLength(const std::string& songNumber);
    UInt32 GetSongStartTickIndex(const std::string& songNumber);
    void SelectSongLogForEditing(const std::string& songNumber);

    // Shuts the player down and lets it go. A player that fails to shut down is
    // kept, so its holder can still reach it.
    void Shutdown();

    // The load notices; each opens a window only when there is something to say.
    void ShowTempoScaleWarnings();
    void ShowModifiedClickEditNotice();
    void ShowInvertedLoopNotice();

    // The notice windows made and still open, oldest first (those still
    // waiting their turn are not made yet).
    std::vector<QQuickView*> GetOpenNotices() const;

private:
    // The windows made so far; shared with the notices waiting in the queue,
    // which are not made once the show manager has gone.
    using Views = std::vector<QPointer<QQuickView>>;

    void ShowNotice(const std::string& text, const char* title);

    std::shared_ptr<Interface> player;
    std::map<std::string, std::string, kit::NumericStringCompare> songs;
    std::vector<std::pair<std::string, std::string>> songList;
    std::filesystem::path showDirectory;
    CL::Editor* editor = nullptr;
    // Guarded: a window deletes itself once its user closes it.
    std::shared_ptr<Views> views = std::make_shared<Views>();
    // Without the main window's: a queue of our own.
    std::unique_ptr<qt::NoticeKeeper> ownKeeper;
    std::unique_ptr<qt::NoticeQueue> ownQueue;
    QPointer<qt::NoticeQueue> notices;
};

} // namespace mivo
