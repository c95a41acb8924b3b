/*
 * Writes a test show into the "show" subfolder of a temp folder by handing the work to
 * frame_test::WriteShow, and builds players on a manual time source. MakeStillPlayer returns a
 * shared pointer whose deleter shuts the player down before deleting it, so callers need no
 * Shutdown of their own.
 */
#include "OscTestShow.h"

#include "FrameTestShow.h"

#include <kit/Path.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>

#include <filesystem>

namespace osc_test {

std::string WriteShow(const interface_test::TempFolder& folder, const std::string& showName,
    const std::vector<std::string>& songNumbers)
{
    // Every call with the same folder writes to this same path, so one temp folder holds one show
    // at a time.
    const std::string target = kit::path::Join(folder.Path(), "show");
    frame_test::WriteShow(target, songNumbers, showName);
    return target;
}

std::shared_ptr<Interface> MakeStillPlayer(
    const std::string& showFolder, std::shared_ptr<mivo::PlayerOscCallback> osc)
{
    // Shut down before it goes, as the program does.
    return std::shared_ptr<Interface>(
        interface_test::MakePlayer(showFolder, std::move(osc), mivo_midi::ManualTimeSource::Mode::Manual)
            .release(),
        [](Interface* player) {
            player->Shutdown();
            delete player;
        });
}

} // namespace osc_test
