#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <thread>
#include <vector>

namespace mivo::qt {

// Reads changelog files through on a thread of its own, keeping nothing of
// them, to find those damaged after their header (a file cut short, say): a list
// that reads only the headers does not see that. What it finds arrives as
// `Damaged` on the thread that made this object.
//
// Made, started and destroyed on the GUI thread; destroying it stops the check
// and waits for its thread, which ends within a few thousand values read.
class ChangelogDamageCheck : public QObject {
    Q_OBJECT
public:
    ChangelogDamageCheck();
    ~ChangelogDamageCheck() override;

    // Checks the files (full paths) one after the other; a check under way
    // stops first.
    void Start(std::vector<std::string> paths);
    void Stop();

signals:
    // `problem` is the reader's sentence, which names the file.
    void Damaged(QString fileName, QString problem);
    // Every file was read (not sent after Stop).
    void Finished();

private:
    std::jthread worker;
};

} // namespace mivo::qt
