#pragma once

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/SongGeometry.h>

#include <string>

namespace CL {

// The starting changelog of the demo show: in the given (first) song a marker, a
// vamp, a cut, a repeat, a caesura and a tempo scale, placed on its bars; version
// 1.0 and a fixed modification time, so the same song gives the same file. The
// song must have at least 8 bars (std::invalid_argument otherwise).
ChangeLog MakeDemoChangeLog(const std::string& songNumber, const SongGeometry& song);

} // namespace CL
