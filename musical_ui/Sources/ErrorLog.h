#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "MountedVolume.h"

class QByteArray;

namespace mivo {

// Writes the report of a failed run: a header describing the program and the
// machine, then time-stamped entries. Everything is echoed to the standard streams
// (header to standard error, entries to standard output) so a console shows it.
//
// Entries may be written from any thread; each is written whole under a lock.
class ErrorLog {
public:
    using VolumeSource = std::function<std::vector<MountedVolume>()>;

    // Writes the header at once. The target is not owned and must outlive the log.
    ErrorLog(std::ostream& target, std::string application, std::string version);
    // As above, with the mounted volumes taken from `volumes` instead of the system.
    ErrorLog(std::ostream& target, std::string application, std::string version, VolumeSource volumes);

    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    void LogException(const std::exception& e);
    void WriteLine(const std::string& text);

    // The mounted-volume block of the header, heading included.
    static std::string FormatMountedVolumes(const std::vector<MountedVolume>& volumes);
    // The machine id as the header shows it: the 64-bit FNV-1a hash of the bytes
    // in lower-case hexadecimal without leading zeros. The bytes are never shown.
    static std::string HashedMachineId(const QByteArray& hostName);
    static std::uint64_t Fnv1a64(const QByteArray& bytes);
    // The volumes the system reports, in its order.
    static std::vector<MountedVolume> SystemVolumes();

private:
    void WriteHeader();
    void WriteSystemInformation(std::ostream& out) const;
    void WriteMountedVolumes(std::ostream& out) const;

    const bool echo = true;
    std::ostream& target;
    std::mutex mutex;
    std::string application;
    std::string version;
    VolumeSource volumes;
};

} // namespace mivo
