#pragma once

#include <string>

class Interface;

// What the team is told when newer versions of the edits could not be read as
// the show opened (Interface::GetUnreadChangeLogs): each file with what is
// wrong with it (the first few), which version plays instead, and that the
// files stay as they are. Lines of one or more sentences; "" when the newest
// version read. `saving`: the reader can save, so it hears where a save goes.
// The main window shows it in its notice, mivo_show_player on standard error.
std::string UnreadChangeLogsText(Interface& player, bool saving);
