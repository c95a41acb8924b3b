#pragma once

#include <mivo_bellwyn/BellwynInterface.h>
#include <mivo_bellwyn/BellwynPlayerOptions.h>
#include <mivo_player_core/PlayerOscCallback.h>

#include <memory>
#include <string>

namespace mivo {

// The player of one loaded show, as the program creates it: the show folder
// becomes the loaded show's folder (`directories`), the show and its newest
// changelog that reads are loaded, and the OSC cues that playback passes go to
// the callback when one is given (while OSC processing is on, which it is from
// the start).
//
// A show folder that cannot be read throws kit::IoError with a sentence; newer
// changelogs that cannot be read are named by GetUnreadChangeLogs.
class Bellwyn2Interface : public BellwynInterface {
public:
    Bellwyn2Interface(const std::string& showFolder, const std::string& dataFolder,
        std::shared_ptr<mivo::PlayerOscCallback> oscCallback);
    // The same with the output kind, clock and MIDI sources chosen (tests, tools).
    Bellwyn2Interface(const std::string& showFolder, const std::string& dataFolder,
        std::shared_ptr<mivo::PlayerOscCallback> oscCallback, BellwynPlayerOptions options);
    ~Bellwyn2Interface() override;

    // Also the port the callback's listener should use.
    void SetOscControlDefaultPort(unsigned short port) override;
    // Off: no cue reaches the callback until it is turned on again.
    void DoOscProcessing(bool on) override;

private:
    std::shared_ptr<mivo::PlayerOscCallback> oscCallback;
};

} // namespace mivo
