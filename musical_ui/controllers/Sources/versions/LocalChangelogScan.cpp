/*
 * Scans a show folder's changelog files on an OffGuiWork thread and posts its results back as
 * signals. Scan first reads every file's header and posts one Listed batch, then reads each file
 * whose header was read through CheckFile and posts Damaged or Unreadable per failure, then
 * Finished. A reader error that is a ChangeLogVersionError counts as damage; any other counts as
 * unreadable. Start always stops the scan before it, and both passes check the stop flag between
 * files and hand it to the reader.
 */
#include "LocalChangelogScan.h"

#include "LocalChangelogFiles.h"

#include <mivo_core/CL/ChangeLogHeader.h>
#include <mivo_core/CL/ChangeLogVersionError.h>
#include <mivo_player_core/Interface.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

namespace mivo::qt {

namespace fs = std::filesystem;

namespace {

// A version, or edits a refused save kept (listed to be opened).
bool IsRegularChangelogEntry(const fs::directory_entry& entry)
{
    // A name ending in ".logdata" or recognised as kept edits counts, but only for a regular file
    // that is not a symlink.
    std::error_code ec;
    return (entry.path().string().ends_with(".logdata")
               || Interface::IsKeptEditsFileName(entry.path().filename().string()))
        && entry.symlink_status(ec).type() == fs::file_type::regular;
}

} // namespace

LocalChangelogScan::LocalChangelogScan() = default;

LocalChangelogScan::~LocalChangelogScan()
{
    Stop();
}

void LocalChangelogScan::Start(std::string showFolder)
{
    // Waiting here keeps two scans from ever posting into one list.
    Stop();
    work.Run([this, showFolder = std::move(showFolder)](
                 const OffGuiWork::Piece& piece) { Scan(showFolder, piece); });
}

void LocalChangelogScan::Stop()
{
    // Whatever the stopped scan has handed back is dropped on arrival.
    work.StopAndWait();
}

// Runs off the GUI thread; `this` is used only in what it hands back.
void LocalChangelogScan::Scan(const std::string& showFolder, const OffGuiWork::Piece& piece)
{
    // Handed to the reader, so a stop can end a long read inside one file.
    const std::function<bool()> stopRequested = [&piece] { return piece.Stopped(); };
    std::vector<ChangelogListEntry> entries;
    std::vector<std::string> readable;
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(showFolder)) {
            if (piece.Stopped()) {
                return;
            }
            if (!IsRegularChangelogEntry(entry)) {
                continue;
            }
            ChangelogListEntry row;
            row.fileName = entry.path().filename().string();
            row.kept = Interface::IsKeptEditsFileName(row.fileName);
            try {
                const auto header = CL::ChangeLogHeaderReader::ReadFile(entry.path().string(), stopRequested);
                if (!header) {
                    // An empty header ends the scan without posting any list or Finished.
                    return;
                }
                row.version = header->version;
                row.modified = header->modificationTime;
                readable.push_back(entry.path().string());
            } catch (const std::exception& e) {
                // Listed all the same: a version must not vanish unseen.
                row.problem = e.what();
                // The row is still listed; `damaged` tells a refused file from one that could not
                // be read, and the version falls back to the one in the file name.
                row.damaged = dynamic_cast<const CL::ChangeLogVersionError*>(&e) != nullptr;
                const auto named = LocalChangelogFiles::VersionOf(row.fileName);
                row.versionKnown = named.has_value();
                row.version = named.value_or(cmn::MIVOVersion());
            }
            entries.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        std::cerr << "The show folder's versions could not be listed: " << e.what() << '\n';
    }
    // Held by a shared pointer, so the posted call carries the rows and moves them out once when
    // it runs.
    auto listed = std::make_shared<std::vector<ChangelogListEntry>>(std::move(entries));
    piece.Post([this, listed] { emit Listed(std::move(*listed)); });

    // What lies after the headers.
    for (const std::string& path : readable) {
        if (piece.Stopped()) {
            return;
        }
        try {
            // A false answer ends the scan without Finished.
            if (!CL::ChangeLogHeaderReader::CheckFile(path, stopRequested)) {
                return;
            }
        } catch (const std::exception& e) {
            const bool damaged = dynamic_cast<const CL::ChangeLogVersionError*>(&e) != nullptr;
            piece.Post([this, fileName = QString::fromStdString(fs::path(path).filename().string()),
                           problem = QString::fromStdString(e.what()), damaged] {
                if (damaged) {
                    emit Damaged(fileName, problem);
                } else {
                    emit Unreadable(fileName, problem);
                }
            });
        }
    }
    // Reached only when every readable file was checked without a stop.
    piece.Post([this] { emit Finished(); });
}

} // namespace mivo::qt
