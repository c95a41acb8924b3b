#pragma once

#include <string>

// An error of the player or its engine that the user should hear of (one
// sentence): the `engineError` notification where anyone listens (the main
// window), else standard error. Any thread; the listeners run on it.
void NotifyEngineError(const std::string& text);

// A problem of the MIDI input or its learned commands (one sentence): the
// `midiInputError` notification where anyone listens, else standard error.
void NotifyMidiInputError(const std::string& text);

// The show's mixer settings file could not be read or used, or the settings
// could not be saved (what happened and what the mixer does now): the
// `mixerSettingsNotRead` or `mixerSettingsNotSaved` notification where anyone
// listens, else standard error.
void NotifyMixerSettingsNotRead(const std::string& text);
void NotifyMixerSettingsNotSaved(const std::string& text);
