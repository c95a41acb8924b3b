/*
 * Reads a changelog file's data format version, version and modification time through
 * ChangeLogReader.
 */
#include "mivo_core/CL/ChangeLogHeader.h"

#include "ChangeLogReader.h"

namespace CL {

namespace {

ChangeLogHeader HeaderOf(const ChangeLog& changelog)
{
    ChangeLogHeader header;
    header.dataFormatVersion = changelog.GetDataFormatVersion();
    header.version = changelog.GetVersion();
    header.modificationTime = changelog.GetModificationTime();
    return header;
}

} // namespace

ChangeLogHeader ChangeLogHeaderReader::ReadFile(const std::string& path)
{
    // With no stop callback the read is never stopped, so the optional always holds a value.
    return HeaderOf(*ChangeLogReader::ReadFile(path, ChangeLogReader::Purpose::Header, nullptr));
}

std::optional<ChangeLogHeader> ChangeLogHeaderReader::ReadFile(
    const std::string& path, const std::function<bool()>& stopRequested)
{
    const auto read = ChangeLogReader::ReadFile(path, ChangeLogReader::Purpose::Header, &stopRequested);
    return read ? std::optional(HeaderOf(*read)) : std::nullopt;
}

std::optional<ChangeLogHeader> ChangeLogHeaderReader::CheckFile(
    const std::string& path, const std::function<bool()>& stopRequested)
{
    // A check parses and judges the whole file but returns only the header; an empty optional
    // means the stop callback asked to stop.
    const auto read = ChangeLogReader::ReadFile(path, ChangeLogReader::Purpose::Check, &stopRequested);
    return read ? std::optional(HeaderOf(*read)) : std::nullopt;
}

} // namespace CL
