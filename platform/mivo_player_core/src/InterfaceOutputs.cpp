#include <mivo_player_core/Interface.h>

#include <mivo_core/CL/Editor.h>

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
    for (const CL::NetworkPath& network : editor_->GetNetworks()) {
        if (network.NetworkId == networkId) {
            return network;
        }
    }
    throw std::out_of_range("The show has no OSC destination \"" + networkId + "\".");
}
