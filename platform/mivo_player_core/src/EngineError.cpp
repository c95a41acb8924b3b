/*
 * Sends engine, MIDI input and mixer-settings error texts to the callbacks registered under each
 * notify name. When no callback is registered, it prints them to standard error behind a fixed
 * prefix.
 */
#include <mivo_player_core/EngineError.h>

#include <mivo_core/notify/CallbackDispatcher.h>
#include <mivo_core/notify/Names.h>

#include <cstdio>

namespace {

void Notify(const char* name, const char* prefix, const std::string& text)
{
    // Nobody shows it (no window, a command-line run): standard error keeps it.
    if (notify::callbackDispatcher.CallbackCount(name) == 0) {
        std::fprintf(stderr, "%s: %s\n", prefix, text.c_str());
        return;
    }
    // Callbacks receive the address of this local copy, which lives only until Notify returns.
    std::string payload = text;
    notify::callbackDispatcher.Notify(name, &payload);
}

} // namespace

void NotifyEngineError(const std::string& text)
{
    Notify(notify::names::engineError, "MIDI engine", text);
}

void NotifyMidiInputError(const std::string& text)
{
    Notify(notify::names::midiInputError, "MIDI input", text);
}

void NotifyMixerSettingsNotRead(const std::string& text)
{
    Notify(notify::names::mixerSettingsNotRead, "mixersettings", text);
}

void NotifyMixerSettingsNotSaved(const std::string& text)
{
    Notify(notify::names::mixerSettingsNotSaved, "mixersettings", text);
}
