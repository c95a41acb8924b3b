/*
 * Writes an error report to a stream the caller supplies. The constructor writes a header with the
 * program name, version, start time, system details and mounted volumes; WriteLine and
 * LogException then append entries stamped with a steady-clock nanosecond count. Volumes come from
 * a VolumeSource, the system's by default, so the formatting can also be fed fixed volumes. The
 * header and each entry are built whole in memory, written with one insertion and flushed, then
 * copied to a standard stream, because echo is always true.
 */
#include "ErrorLog.h"

#include <QByteArray>
#include <QStorageInfo>
#include <QString>
#include <QSysInfo>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace mivo {

namespace {

const char* const kSeparator = "-------------------------------------------\n";

std::string Local8Bit(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// g++ reports mangled names ("St13runtime_error"); the log is read by people.
std::string TypeName(const std::exception& e)
{
    // typeid on a polymorphic reference gives the dynamic type, so a std::runtime_error passed as
    // std::exception is named as runtime_error.
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which std::free releases. A nonzero status leaves
    // the mangled name in use.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string CalendarTime()
{
    // Same text as ctime: "Www Mmm dd hh:mm:ss yyyy\n".
    const std::time_t now = std::time(nullptr);
    // ctime_r writes 26 bytes including its NUL, so 32 is enough. On failure "\n" still ends the
    // line, so the separator starts on its own line.
    char buffer[32] = {};
    if (ctime_r(&now, buffer) == nullptr) {
        return "\n";
    }
    return buffer;
}

} // namespace

ErrorLog::ErrorLog(std::ostream& target, std::string application, std::string version)
    : ErrorLog(target, std::move(application), std::move(version), &ErrorLog::SystemVolumes)
{
}

ErrorLog::ErrorLog(std::ostream& target, std::string application, std::string version, VolumeSource volumes)
    : target(target)
    , application(std::move(application))
    , version(std::move(version))
    , volumes(std::move(volumes))
{
    // The header reads application, version and volumes, and all three are set before the body
    // runs.
    WriteHeader();
}

void ErrorLog::WriteHeader()
{
    std::ostringstream header;
    header << "Quillmere Error Log\n"
           << kSeparator << "Application: " << application << "\n"
           << "Version: " << version << "\n"
           << "Log Created on: " << CalendarTime() << kSeparator;
    // WriteHeader takes no lock; in this code it is called only from the constructor, before any
    // other thread can reach the object.
    WriteSystemInformation(header);
    header << kSeparator;
    WriteMountedVolumes(header);
    header << kSeparator;

    const std::string text = header.str();
    target << text;
    target.flush();
    if (echo) {
        // The header is echoed to standard error, while WriteLine echoes entries to standard
        // output.
        std::cerr << text;
        std::cerr.flush();
    }
}

void ErrorLog::WriteSystemInformation(std::ostream& out) const
{
    out << "System Information:\n"
        << "CPU Architecture: " << Local8Bit(QSysInfo::currentCpuArchitecture()) << "\n"
        << "Product Type: " << Local8Bit(QSysInfo::prettyProductName()) << "\n"
        << "Kernel Type: " << Local8Bit(QSysInfo::kernelType()) << "\n"
        << "Kernel Version: " << Local8Bit(QSysInfo::kernelVersion()) << "\n"
        << "Hashed Machine ID: " << HashedMachineId(QSysInfo::machineHostName().toLocal8Bit()) << "\n";
}

void ErrorLog::WriteMountedVolumes(std::ostream& out) const
{
    // An empty VolumeSource produces the "None." block, the same as a source that returns no
    // volumes.
    out << FormatMountedVolumes(volumes ? volumes() : std::vector<MountedVolume> {});
}

std::string ErrorLog::FormatMountedVolumes(const std::vector<MountedVolume>& volumes)
{
    std::ostringstream out;
    // The default float format (six significant digits), whatever the global locale.
    out.imbue(std::locale::classic());
    out << "Mounted Volumes:\n";
    if (volumes.empty()) {
        out << "None.\n";
        return out.str();
    }
    constexpr double kBytesPerGibibyte = 1024.0 * 1024.0 * 1024.0;
    for (const MountedVolume& volume : volumes) {
        // Invalid or unready volumes are skipped. If every volume is skipped, only the heading is
        // written, with no "None." line.
        if (!volume.valid || !volume.ready) {
            continue;
        }
        // Worked example: 1610612736 bytes available and 2147483648 in total print as "1.5GB/2GB".
        out << "\tName: " << volume.name << " "
            << "\tRoot:" << volume.rootPath << " "
            << "\tFileSys:" << volume.fileSystemType << " "
            << "\tDisk Spaces:" << volume.bytesAvailable / kBytesPerGibibyte << "GB"
            << "/" << volume.bytesTotal / kBytesPerGibibyte << "GB"
            << "\n";
    }
    return out.str();
}

std::uint64_t ErrorLog::Fnv1a64(const QByteArray& bytes)
{
    // 64-bit FNV-1a: each byte is XORed in before the multiply by the FNV prime, which is what
    // makes it 1a rather than 1.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string ErrorLog::HashedMachineId(const QByteArray& hostName)
{
    std::ostringstream out;
    // std::hex prints no leading zeros, so a hash of 0x0abc shows as "abc".
    out << std::hex << Fnv1a64(hostName);
    return out.str();
}

std::vector<MountedVolume> ErrorLog::SystemVolumes()
{
    std::vector<MountedVolume> result;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    result.reserve(static_cast<std::size_t>(mounted.size()));
    for (const QStorageInfo& info : mounted) {
        MountedVolume volume;
        volume.name = Local8Bit(info.name());
        volume.rootPath = Local8Bit(info.rootPath());
        volume.fileSystemType = info.fileSystemType().toStdString();
        // Converted to double so the division into gibibytes keeps its fraction.
        volume.bytesAvailable = static_cast<double>(info.bytesAvailable());
        volume.bytesTotal = static_cast<double>(info.bytesTotal());
        volume.valid = info.isValid();
        volume.ready = info.isReady();
        result.push_back(std::move(volume));
    }
    return result;
}

void ErrorLog::LogException(const std::exception& e)
{
    WriteLine("An EXCEPTION has been generated by the system.\n\tException type: " + TypeName(e) + "\n"
        + "\tException: " + e.what() + "\n");
}

void ErrorLog::WriteLine(const std::string& text)
{
    // The lock spans both the stamp and the write, so entries from different threads never
    // interleave and appear in stamp order.
    std::lock_guard<std::mutex> lock(mutex);
    // steady_clock starts from an unspecified epoch, so the stamps order the entries of one run
    // but are not calendar times; the header carries the calendar time.
    const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const std::string entry = std::to_string(count) + ": " + text + "\n";
    target << entry;
    target.flush();
    if (echo) {
        std::cout << entry;
        std::cout.flush();
    }
}

} // namespace mivo
