#pragma once

#include "MidiManagerCommandController.h"
#include "OffGuiWork.h"
#include "QmlController.h"

#include <QStringList>

#include <memory>
#include <vector>

class Interface;

namespace mivo {
class AppSettings;
class ShowManager;
} // namespace mivo

namespace mivo::qt {

class GuiThreadPoster;

// The "MIDI Manager" window: the MIDI input source of the player and one row per
// remote command with the message bound to it. Opening it opens the first source
// when none is open. The player's learned and cancelled notifications reach the
// rows through MidiLearned and MidiUnlearned. The sources are listed and opened
// off the GUI thread (a JACK server may not answer for a while): the window
// shows at once, and its source list and lamp follow once they are known. The
// lamp goes out when the open source goes away by itself.
//
// GUI thread only.
class MidiManagerController : public QmlController {
    Q_OBJECT
public:
    // Talks to the show manager's player. The settings are kept for the window's life.
    MidiManagerController(QQmlEngine* engine, std::shared_ptr<mivo::ShowManager> showManager,
        std::shared_ptr<mivo::AppSettings> settings, QObject* parent);
    ~MidiManagerController() override;

    const std::vector<std::unique_ptr<MidiManagerCommandController>>& Rows() const { return rows; }
    // A listing or opening of sources is under way.
    bool IsBusy() const { return sourceWork.IsBusy(); }

public slots:
    void MidiLearned(int commandId, int midiStatus, int channel, int note);
    void MidiUnlearned(int commandId);
    void onSourceSelected_(int index);

private:
    int FindCommandRow_(int commandId) const;
    // Every row shows what is bound for the source that is open now.
    void ShowLearnedCommands_();
    void ShowSourceStatus_();
    // Runs `work` off the GUI thread, then what it returns on the GUI thread
    // while the window lasts. `work` uses the player it is given, never this.
    void SourceWork_(std::function<std::function<void()>(Interface& player)> work);
    // Lists the sources (opening the first one when none is open) and shows them.
    void ListSources_();
    void ShowSources_(const QStringList& names, bool openedFirst);

    std::shared_ptr<Interface> Player_() const;

    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<mivo::AppSettings> settings;
    std::vector<std::unique_ptr<MidiManagerCommandController>> rows;
    // The player says on its own threads that the open source went away.
    std::shared_ptr<GuiThreadPoster> poster;
    // A call into a MIDI system may take long: the window does not wait for it
    // as it closes (each piece owns the player it uses), and nothing of it
    // reaches the window after that.
    OffGuiWork sourceWork { OffGuiWork::AtEnd::LeaveRunning };
};

} // namespace mivo::qt
