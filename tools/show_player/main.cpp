// mivo_show_player SHOW_FOLDER (--song N | --show) [options]: plays a show folder
// through the player handle the program uses and prints the player's
// notifications. See --help.

#include "NotificationPrinter.h"
#include "PlayerSetup.h"
#include "ShowPlayerOptions.h"
#include "ShowRun.h"
#include "StopDeadline.h"

#include <mivo_bellwyn2/Bellwyn2Interface.h>
#include <mivo_player_core/UnreadChangeLogsText.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kInterrupted = 130;

void OnSignal(int)
{
    mivo::show_player::ShowRun::RequestStop();
    mivo::show_player::StopDeadline::Signalled();
}

// Exception texts may quote outside text; one line on standard error each.
std::string OneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace mivo::show_player;

    const ParsedArguments parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::cout << UsageText();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "mivo_show_player: " << parsed.error << " (see --help)\n";
        return kBadArguments;
    }
    const ShowPlayerOptions& options = *parsed.options;

    const StopDeadline deadline(kInterrupted);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::shared_ptr<mivo::Bellwyn2Interface> player;
    try {
        player = MakePlayer(options);
    } catch (const std::exception& e) {
        std::cerr << "mivo_show_player: " << OneLine(e.what()) << "\n";
        // Ctrl+C while the player was made (a JACK server that does not
        // answer takes a while to say so): ended as the user asked.
        return ShowRun::StopRequested() ? kInterrupted : kFailed;
    }
    // The run goes on without the edits that could not be read, as the window
    // does, and says so as the window does.
    std::istringstream unread(UnreadChangeLogsText(*player, false));
    for (std::string line; std::getline(unread, line);) {
        if (!line.empty()) {
            std::cerr << "mivo_show_player: " << OneLine(line) << "\n";
        }
    }

    int result = 0;
    {
        ShowRun run(*player, options, RendersOffline(options));
        NotificationPrinter printer(
            std::cout, [&run](notify::GuiEventKind kind, int, const std::string&) { run.OnMessage(kind); });
        try {
            run.Run();
        } catch (const std::exception& e) {
            std::cerr << "mivo_show_player: " << OneLine(e.what()) << "\n";
            result = kFailed;
        }
        // Joins the output thread; a render completes its file here.
        player->Shutdown();
    }
    player.reset();
    std::cout.flush();
    if (result == 0 && ShowRun::StopRequested()) {
        result = kInterrupted;
    }
    return result;
}
