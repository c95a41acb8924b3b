#pragma once

#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/cmn/MIVOVersion.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CL {

// What a changelog file says of itself: its data format, version and
// modification time (docs/changelog-format.md), read without its songs.
struct ChangeLogHeader {
    int dataFormatVersion = ChangeLog::kDataFormatVersion;
    cmn::MIVOVersion version;
    std::uint32_t modificationTime = 0;
};

// A changelog file's header for a list of versions, and its damage check, both
// read by the changelog reader itself (as a load reads), so that they keep to
// its bounds and say what it says: kit::IoError when the file cannot be opened
// or read (or is no regular file, or too large), CL::ChangeLogVersionError with
// the load's sentence when a load would refuse the file.
class ChangeLogHeaderReader {
public:
    // Reads until the three header members have been met and found sound: in a
    // file written by this program (they come first) only its opening bytes.
    // Where one of them is missing, comes after the songs or is not sound, the
    // file is read on as CheckFile reads it. Faults after a sound header are not
    // looked for: a file this takes, a load may still refuse (CheckFile says).
    static ChangeLogHeader ReadFile(const std::string& path);
    // As above; returns nothing (and stops early) once `stopRequested` answers
    // true. It is asked for every 64 KiB of the file read.
    static std::optional<ChangeLogHeader> ReadFile(
        const std::string& path, const std::function<bool()>& stopRequested);

    // Reads the whole file as a load does, keeping no song's events, so that it
    // refuses exactly what a load refuses, with the same sentence. Returns
    // nothing (and stops early) once `stopRequested` answers true; it is asked
    // for every 64 KiB of the file read.
    static std::optional<ChangeLogHeader> CheckFile(
        const std::string& path, const std::function<bool()>& stopRequested);
};

} // namespace CL
