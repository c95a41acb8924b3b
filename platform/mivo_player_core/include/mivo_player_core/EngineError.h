#pragma once

#include <string>

// An error of the player or its engine that the user should hear of (one
// sentence): the `engineError` notification where anyone listens (the main
// window), else standard error. Any thread; the listeners run on it.
void NotifyEngineError(const std::string& text);

// A problem of the MIDI input or its learned commands (one sentence): the
// `midiInputError` notification where anyone listens, else standard error.
void NotifyMidiInputError(const std::string& text);
