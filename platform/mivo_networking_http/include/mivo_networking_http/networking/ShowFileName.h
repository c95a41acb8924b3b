#pragma once

#include <optional>
#include <string>

namespace mivo::networking {

// Where a file the web service names goes in the show folder. The service
// chooses names, so a name is taken only as a bare file name (no '/' or '\',
// not "." or "..", no NUL, not absolute) of valid UTF-8 without control or
// format characters or line breaks, with the extension its kind expects:
//
//   kind    extensions            place
//   SHOW    .json                 the show folder
//   SONG    .mid                  the folder "songs" of the show folder
//   SCORE   .score                the show folder
//   KEY     .key                  the show folder
//   ART     .jpg .png             the show folder
//   LOG     .logdata              the show folder
//
// Names of files the program writes itself are never accepted, in any case
// ("credentials.json", "midicommands.json", "outputpathdevices.json",
// "mixersettings", "current_show.json" and the settings files): the service
// must not replace the show's own token, the team's learned commands or its
// settings.
class ShowFileName {
public:
    static bool IsAcceptable(const std::string& name, const std::string& kind);
    // The file's path in the show folder, or nothing when the name is not
    // acceptable for the kind.
    static std::optional<std::string> TargetPath(
        const std::string& showFolder, const std::string& name, const std::string& kind);
};

} // namespace mivo::networking
