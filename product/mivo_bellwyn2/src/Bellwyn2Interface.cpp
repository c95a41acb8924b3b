/*
 * Adds an OSC callback to the product's handle. The constructor turns OSC processing on only when
 * a callback was given. DoOscProcessing hands the show control either the callback or null. The
 * destructor detaches the callback after shutting down.
 */
#include <mivo_bellwyn2/Bellwyn2Interface.h>

#include <mivo_player_core/ShowControl.h>

namespace mivo {

Bellwyn2Interface::Bellwyn2Interface(const std::string& showFolder, const std::string& dataFolder,
    std::shared_ptr<mivo::PlayerOscCallback> oscCallback)
    : Bellwyn2Interface(showFolder, dataFolder, std::move(oscCallback), BellwynPlayerOptions {})
{
}

Bellwyn2Interface::Bellwyn2Interface(const std::string& showFolder, const std::string& dataFolder,
    std::shared_ptr<mivo::PlayerOscCallback> callback, BellwynPlayerOptions options)
    : BellwynInterface(showFolder, dataFolder, std::move(options))
    , oscCallback(std::move(callback))
{
    // Runs once the base is fully built, so the show control exists when the callback is attached.
    DoOscProcessing(oscCallback != nullptr);
}

Bellwyn2Interface::~Bellwyn2Interface()
{
    // No cue may reach the callback once this handle is on its way out.
    Shutdown();
    GetShowControl().SetOscCallback(nullptr);
}

void Bellwyn2Interface::SetOscControlDefaultPort(unsigned short port)
{
    BellwynInterface::SetOscControlDefaultPort(port);
    if (oscCallback) {
        oscCallback->SetPort(port);
    }
}

void Bellwyn2Interface::DoOscProcessing(bool on)
{
    BellwynInterface::DoOscProcessing(on);
    // Turning off only detaches the callback; it stays stored here, so turning on again restores
    // it.
    GetShowControl().SetOscCallback(on ? oscCallback : nullptr);
}

} // namespace mivo
