#include <mivo_player_core/EngineError.h>

#include <notify/CallbackDispatcher.h>
#include <notify/Names.h>

#include <cstdio>

void NotifyEngineError(const std::string& text)
{
    // Nobody shows it (no window, a command-line run): standard error keeps it.
    if (notify::callbackDispatcher.CallbackCount(notify::names::engineError) == 0) {
        std::fprintf(stderr, "MIDI engine: %s\n", text.c_str());
        return;
    }
    std::string payload = text;
    notify::callbackDispatcher.Notify(notify::names::engineError, &payload);
}
