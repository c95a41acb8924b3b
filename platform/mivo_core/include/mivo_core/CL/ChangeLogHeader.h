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

// Reads a changelog file's header without building anything of the rest, so
// that a list of many large versions costs little time and memory. The members
// are judged as CL::ChangeLog judges them, with the same sentences: kit::IoError
// when the file cannot be opened or read (or is no regular file, or too large),
// CL::ChangeLogVersionError when its text cannot be understood.
class ChangeLogHeaderReader {
public:
    // Reads until the three header members have been met: in a file written by
    // this program (they come first) only its opening bytes. Where one of them is
    // missing or comes after the songs, the file is read on to its end. Faults
    // after the header are not looked for.
    static ChangeLogHeader ReadFile(const std::string& path);

    // Reads the whole file as JSON, keeping nothing of it but the header, so that
    // a file cut short or otherwise damaged after its header is found too. Throws
    // as ReadFile. Returns nothing (and stops early) once `stopRequested` answers
    // true; it is asked every few thousand values.
    static std::optional<ChangeLogHeader> CheckFile(
        const std::string& path, const std::function<bool()>& stopRequested);
};

} // namespace CL
