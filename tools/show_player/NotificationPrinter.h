#pragma once

#include <mivo_core/notify/EventObserver.h>
#include <mivo_core/notify/GuiDispatcher.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <string>

namespace mivo::show_player {

// Prints the player's notifications to the user interface, one line each:
// "SongLoaded 1", "BarBeat    1  1", "Playhead 480", "Stopped". A repeated
// "Stopped" (a song change after a stop reports the stop again) is printed once.
// Each message is also handed to `onMessage`, after its line is out.
//
// The player sends from its own threads; lines never interleave.
class NotificationPrinter {
public:
    using MessageHandler = std::function<void(notify::GuiEventKind kind, int value, const std::string& text)>;

    NotificationPrinter(std::ostream& out, MessageHandler onMessage);
    ~NotificationPrinter();
    NotificationPrinter(const NotificationPrinter&) = delete;
    NotificationPrinter& operator=(const NotificationPrinter&) = delete;

    // The line for one message; empty for kinds that print nothing.
    static std::string FormatLine(notify::GuiEventKind kind, int value, const std::string& text);

private:
    void OnMessage(notify::GuiEventKind kind, int value, const char* text);

    std::ostream& out_;
    MessageHandler onMessage_;
    std::mutex mutex_;
    bool lastWasStopped_ = false;
    // Last member: it goes first, so no message arrives at a half-destroyed printer.
    notify::EventObserver observer_;
};

} // namespace mivo::show_player
