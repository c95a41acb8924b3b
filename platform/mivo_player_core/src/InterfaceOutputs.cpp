#include <mivo_player_core/Interface.h>

#include <mivo_core/CL/Editor.h>
#include <mivo_core/mivo_ext/ActiveChangeLog.h>

#include <stdexcept>

std::map<std::string, CL::OutputPath> Interface::GetOutputPathMap()
{
    return editor_->GetOutputPaths();
}

void Interface::onAddOutputhPath(const CL::OutputPath& path)
{
    editor_->AddOrReplaceOutputPath(path);
}

void Interface::onRemoveOutputhPath(const CL::OutputPath& path)
{
    editor_->RemoveOutputPath(path.GetId());
}

CL::NetworkPathVectorT Interface::GetNetworks()
{
    return editor_->GetNetworks();
}

CL::NetworkPath Interface::GetNetwork(const std::string& networkId)
{
    // The cue thread asks while the editor on the GUI thread may replace the
    // destinations, or the whole changelog: read them under the changelog's
    // reader lock, from the changelog whose cues are playing.
    mivo_ext::ActiveChangeLogShared active;
    for (const CL::NetworkPath& network : active.Get().GetNetworks()) {
        if (network.NetworkId == networkId) {
            return network;
        }
    }
    throw std::out_of_range("The show has no OSC destination \"" + networkId + "\".");
}
