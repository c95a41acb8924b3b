#pragma once

#include <mivo_core/cmn/MIVOVersion.h>

#include <string>

namespace CL {

// "<baseName>-<major>.<minor>.logdata". The base name must be a bare file-name
// part (not empty, no '/' or '\\', not "." or ".."); otherwise
// std::invalid_argument.
std::string MakeChangeLogFileName(const std::string& baseName, const cmn::MIVOVersion& version);

// The base name of a changelog file name: the text before its last '-', or the
// name without ".logdata" when it holds no '-'. Any folder part is dropped.
std::string ChangeLogBaseName(const std::string& fileName);

} // namespace CL
