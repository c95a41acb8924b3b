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
#include <stop_token>
#include <utility>

namespace mivo::qt {

namespace fs = std::filesystem;

namespace {

// A version, or edits a refused save kept (listed to be opened).
bool IsRegularChangelogEntry(const fs::directory_entry& entry)
{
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

template <typename Deliver> void LocalChangelogScan::Post(std::uint64_t scan, Deliver deliver)
{
    auto shared = std::make_shared<Deliver>(std::move(deliver));
    // Queued to this object's thread, and dropped there when the scan is no
    // longer the current one (or this object has gone).
    QMetaObject::invokeMethod(
        this,
        [this, scan, shared] {
            if (scan == scans) {
                (*shared)();
            }
        },
        Qt::QueuedConnection);
}

void LocalChangelogScan::Start(std::string showFolder)
{
    Stop();
    const std::uint64_t scan = ++scans;
    worker = std::jthread([this, scan, showFolder = std::move(showFolder)](std::stop_token stop) {
        const std::function<bool()> stopRequested = [&stop] { return stop.stop_requested(); };
        std::vector<ChangelogListEntry> entries;
        std::vector<std::string> readable;
        try {
            for (const fs::directory_entry& entry : fs::directory_iterator(showFolder)) {
                if (stop.stop_requested()) {
                    return;
                }
                if (!IsRegularChangelogEntry(entry)) {
                    continue;
                }
                ChangelogListEntry row;
                row.fileName = entry.path().filename().string();
                row.kept = Interface::IsKeptEditsFileName(row.fileName);
                try {
                    const auto header
                        = CL::ChangeLogHeaderReader::ReadFile(entry.path().string(), stopRequested);
                    if (!header) {
                        return;
                    }
                    row.version = header->version;
                    row.modified = header->modificationTime;
                    readable.push_back(entry.path().string());
                } catch (const std::exception& e) {
                    // Listed all the same: a version must not vanish unseen.
                    row.problem = e.what();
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
        Post(scan, [this, entries = std::move(entries)]() mutable { emit Listed(std::move(entries)); });

        // What lies after the headers.
        for (const std::string& path : readable) {
            if (stop.stop_requested()) {
                return;
            }
            try {
                if (!CL::ChangeLogHeaderReader::CheckFile(path, stopRequested)) {
                    return;
                }
            } catch (const std::exception& e) {
                const bool damaged = dynamic_cast<const CL::ChangeLogVersionError*>(&e) != nullptr;
                Post(scan,
                    [this, fileName = QString::fromStdString(fs::path(path).filename().string()),
                        problem = QString::fromStdString(e.what()), damaged] {
                        if (damaged) {
                            emit Damaged(fileName, problem);
                        } else {
                            emit Unreadable(fileName, problem);
                        }
                    });
            }
        }
        Post(scan, [this] { emit Finished(); });
    });
}

void LocalChangelogScan::Stop()
{
    // Whatever the stopped scan has posted is dropped on arrival.
    ++scans;
    if (worker.joinable()) {
        worker.request_stop();
        worker.join();
    }
}

} // namespace mivo::qt
