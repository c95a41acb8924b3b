#pragma once

#include "MidiManagerCommandController.h"
#include "QmlController.h"

#include <memory>
#include <vector>

class Interface;

namespace mivo {
class AppSettings;
class ShowManager;
} // namespace mivo

namespace mivo::qt {

// The "MIDI Manager" window: the MIDI input source of the player and one row per
// remote command with the message bound to it. Opening it opens the first source
// when none is open. The player's learned and cancelled notifications reach the
// rows through MidiLearned and MidiUnlearned.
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

public slots:
    void MidiLearned(int commandId, int midiStatus, int channel, int note);
    void MidiUnlearned(int commandId);
    void onSourceSelected_(int index);

private:
    int FindCommandRow_(int commandId) const;
    // Every row shows what is bound for the source that is open now.
    void ShowLearnedCommands_();
    void ShowSourceStatus_();

    std::shared_ptr<Interface> Player_() const;

    std::shared_ptr<mivo::ShowManager> showManager;
    std::shared_ptr<mivo::AppSettings> settings;
    std::vector<std::unique_ptr<MidiManagerCommandController>> rows;
};

} // namespace mivo::qt
