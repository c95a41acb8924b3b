#pragma once

#include "OscAddress.h"
#include "OscMessage.h"
#include "OscProcInterface.h"

#include <memory>
#include <string>

namespace mivo::osc {

// Maps every incoming message of our command set to one operation of its
// handler, with the arguments turned into values and defaults. It knows nothing
// of playback and keeps no state between messages.
//
// Called on the thread of the OSC server (the GUI thread).
class OscProcessor {
public:
    // The handler may be empty; then every message is ignored.
    explicit OscProcessor(std::unique_ptr<OscProcInterface> handler);
    ~OscProcessor();

    OscProcessor(const OscProcessor&) = delete;
    OscProcessor& operator=(const OscProcessor&) = delete;

    OscProcInterface* GetHandler() const { return handler_.get(); }

    // Handles one message. Never throws: a bad address (also one that names no
    // command we know), a bad argument and an exception of the handler all go
    // to the handler's OnError.
    void Process(const OscMessage& message) noexcept;

    // The branches of Process for event and sound-effect addresses.
    void ProcessEvent(const OscAddress& address);
    void ProcessSfx(const OscAddress& address);
    void ProcessSfxWithParams(const OscAddress& address, const OscMessage::Params& params);

    static constexpr const char* kErrorContext = "Unable to process OSC command";
    // Said through OnError when /mivo/volume comes with a string: the volume is
    // still set, to full.
    static constexpr const char* kVolumeContext = "OSC volume";
    static constexpr const char* kVolumeStringMessage
        = "a string argument is not a level; the volume is set to full, as without an argument.";

private:
    void ProcessCommand(const OscAddress& address, const OscMessage::Params& params);

    std::unique_ptr<OscProcInterface> handler_;
};

// 10 raised to (decibels / 20).
double DbToGain(int decibels);

// The OSC-safe form of a name, same length: bytes 0x80 and above and each of
// # , * space / ? [ ] { } become "_", A to Z become lower case.
std::string MakeOscSafeName(const std::string& name);

} // namespace mivo::osc
