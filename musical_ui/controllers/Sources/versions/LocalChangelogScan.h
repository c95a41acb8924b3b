#pragma once

#include "ChangelogListModel.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace mivo::qt {

// Lists the changelog files of a show folder on a thread of its own, so that no
// file, however large or crafted, holds the window: first every file's header
// (`Listed`, all at once), then each file that listed as readable read through
// as a load reads it, to find those a load would refuse after their header
// (`Damaged`), or whose reading fails (`Unreadable`). Both readings are the changelog reader's own: a file is
// called damaged exactly when a load refuses it, with the load's sentence.
//
// Made, started and destroyed on the GUI thread, where its signals arrive.
// Stop (and destroying it) waits for its thread, which ends within 64 KiB of
// file read; nothing of a stopped scan arrives after Stop.
class LocalChangelogScan : public QObject {
    Q_OBJECT
public:
    LocalChangelogScan();
    ~LocalChangelogScan() override;

    // Scans the regular "*.logdata" files directly in the folder; a scan under
    // way stops first.
    void Start(std::string showFolder);
    void Stop();

signals:
    // Every file, with its header or why it cannot be read.
    void Listed(std::vector<mivo::qt::ChangelogListEntry> entries);
    // `problem` is the reader's sentence, which names the file.
    void Damaged(QString fileName, QString problem);
    // A read of the file failed (the system's reason in `problem`): that says
    // nothing of what the file holds.
    void Unreadable(QString fileName, QString problem);
    // Every file was read (not sent after Stop).
    void Finished();

private:
    // Runs `deliver` on the GUI thread unless the scan it belongs to has been
    // stopped by then.
    template <typename Deliver> void Post(std::uint64_t scan, Deliver deliver);

    std::jthread worker;
    // Counts the scans started; read on the GUI thread only.
    std::uint64_t scans = 0;
};

} // namespace mivo::qt
