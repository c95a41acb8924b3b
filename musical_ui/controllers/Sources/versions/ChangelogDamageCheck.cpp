/*
 * Checks changelog files on a jthread, one file at a time, stopping between files or inside a
 * check once a stop is requested. Start and the destructor both go through Stop, so only one
 * worker runs at a time and this object outlives its thread.
 */
#include "ChangelogDamageCheck.h"

#include <mivo_core/CL/ChangeLogHeader.h>

#include <exception>
#include <filesystem>
#include <utility>

namespace mivo::qt {

ChangelogDamageCheck::ChangelogDamageCheck() = default;

ChangelogDamageCheck::~ChangelogDamageCheck()
{
    Stop();
}

void ChangelogDamageCheck::Start(std::vector<std::string> paths)
{
    Stop();
    worker = std::jthread([this, paths = std::move(paths)](std::stop_token stop) {
        // The reader polls this callback, so a long check can end early once Stop asks.
        const std::function<bool()> stopRequested = [&stop] { return stop.stop_requested(); };
        for (const std::string& path : paths) {
            if (stop.stop_requested()) {
                return;
            }
            try {
                CL::ChangeLogHeaderReader::CheckFile(path, stopRequested);
            } catch (const std::exception& e) {
                // Queued to the GUI thread: the receivers live there.
                emit Damaged(QString::fromStdString(std::filesystem::path(path).filename().string()),
                    QString::fromStdString(e.what()));
            }
        }
        if (!stop.stop_requested()) {
            // Finished is skipped after a stop, so an interrupted run never reports that it
            // finished.
            emit Finished();
        }
    });
}

void ChangelogDamageCheck::Stop()
{
    if (worker.joinable()) {
        worker.request_stop();
        worker.join();
    }
}

} // namespace mivo::qt
