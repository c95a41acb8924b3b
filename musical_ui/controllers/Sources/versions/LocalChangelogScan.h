#pragma once

#include "ChangelogListModel.h"
#include "OffGuiWork.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace mivo::qt {

// Lists the changelog files of a show folder off the GUI thread (OffGuiWork),
// so that no file, however large or crafted, holds the window: first every file's header
// (`Listed`, all at once), then each file that listed as readable read through
// as a load reads it, to find those a load would refuse after their header
// (`Damaged`), or whose reading fails (`Unreadable`). Both readings are the changelog reader's own: a file is
// called damaged exactly when a load refuses it, with the load's sentence.
//
// Made, started and destroyed on the GUI thread, where its signals arrive.
// Stop (and destroying it) waits for the scan under way, which ends within
// 64 KiB of file read; nothing of a stopped scan arrives after Stop.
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
    void Scan(const std::string& showFolder, const OffGuiWork::Piece& piece);

    OffGuiWork work;
};

} // namespace mivo::qt
