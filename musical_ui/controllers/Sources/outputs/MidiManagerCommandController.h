#pragma once

#include "QmlController.h"

#include <QString>

#include <memory>

class Interface;
class StringValueListModel;

namespace mivo {
class ShowManager;
}

namespace mivo::qt {

// One row of the MIDI manager: a remote command of the player and the MIDI
// message (status, channel, note) bound to it, typed in or learned. A row sends
// its binding to the player once all three parts are set; while it is being set
// up from the player (initializing) it sends nothing back.
//
// GUI thread only.
class MidiManagerCommandController : public QmlController {
    Q_OBJECT
public:
    // `parent` is the window's command column, which holds the row item.
    MidiManagerCommandController(QQmlEngine* engine, std::shared_ptr<mivo::ShowManager> showManager,
        int commandId, const QString& commandName, bool learned, bool learning, int midiStatus, int channel,
        int note, QObject* parent);
    ~MidiManagerCommandController() override;

    int GetCommandId() const { return commandId; }
    int GetChannel() const { return channel; }
    int GetNote() const { return note; }
    int GetMidiStatus() const { return midiStatus; }

    // While set, the row's pickers send no change back.
    void SetInitializing_(bool initializing);
    // Channel, note, lamp, enabling, learning and status, in that order; a row is
    // enabled exactly while it is not learning.
    void SetCommandState_(int status, int channel, int note, bool learned, bool learning, bool enabled);
    // Back to unset: no message, lamp off, enabled.
    void ClearCommand_();

public slots:
    void onMidiStatusChanged_(int status);
    void onNoteChanged_(int note);
    void onChannelChanged_(int channel);
    void onLearnClicked_();

private:
    void SetChannel_(int channel);
    void SetNote_(int note);
    void SetLearned_(bool learned);
    void SetEnabled_(bool enabled);
    void SetLearning_(bool learning);
    void SetMidiStatus_(int status);
    int StatusIndexOf_(int status) const;
    void SendMidiCommand_();
    void SetRowProperty_(const char* name, const QVariant& value);

    // The show's player (none once the show is gone).
    std::shared_ptr<Interface> Player_() const;

    std::unique_ptr<StringValueListModel> statusModel;
    std::shared_ptr<mivo::ShowManager> showManager;
    int commandId = 0;
    int channel = -1;
    int note = -1;
    int midiStatus = -1;
};

} // namespace mivo::qt
