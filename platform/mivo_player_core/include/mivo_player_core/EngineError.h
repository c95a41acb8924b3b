#pragma once

#include <string>

// An error of the player or its engine that the user should hear of (one
// sentence): the `engineError` notification where anyone listens (the main
// window), else standard error. Any thread; the listeners run on it.
void NotifyEngineError(const std::string& text);
