/*
 * Builds a changelog file name from a base name and a version, and takes the base name back out of
 * a file name.
 */
#include "mivo_core/CL/ChangeLogFileName.h"

#include <stdexcept>

namespace CL {

std::string MakeChangeLogFileName(const std::string& baseName, const cmn::MIVOVersion& version)
{
    if (baseName.empty() || baseName == "." || baseName == ".." || baseName.find('/') != std::string::npos
        || baseName.find('\\') != std::string::npos || baseName.find('\0') != std::string::npos) {
        throw std::invalid_argument("\"" + baseName + "\" cannot be the name of a changelog file.");
    }
    return baseName + "-" + version.GetAsString() + ".logdata";
}

std::string ChangeLogBaseName(const std::string& fileName)
{
    // With no '/', npos + 1 wraps to 0 and the whole name stays. The base ends at the last dash,
    // so "my-tour-V.logdata" gives "my-tour".
    std::string name = fileName.substr(fileName.find_last_of('/') + 1);
    auto dash = name.rfind('-');
    if (dash != std::string::npos) {
        return name.substr(0, dash);
    }
    const std::string extension = ".logdata";
    if (name.size() > extension.size() && name.ends_with(extension)) {
        name.resize(name.size() - extension.size());
    }
    return name;
}

} // namespace CL
