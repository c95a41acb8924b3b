#pragma once

#include <QAbstractListModel>
#include <QString>

#include <mivo_core/cmn/MIVOVersion.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mivo::qt {

// One version of the list: what its changelog says of itself, or, for a local
// file that cannot be read, why not.
struct ChangelogListEntry {
    cmn::MIVOVersion version;
    // False when neither the file nor its name gives the version.
    bool versionKnown = true;
    // Seconds since 1970-01-01 UTC.
    std::uint32_t modified = 0;
    // The file in the show folder; empty for a version of the web service.
    std::string fileName;
    // Why the file cannot be read (names the file); empty when it can.
    std::string problem;
    // The problem lies in what the file holds (a load refuses it), not in
    // reading it (the system failed to give its bytes).
    bool damaged = false;
    // Other files whose headers give the same version and time (a copy of the
    // file), listed once as this row; not yet found damaged.
    std::vector<std::string> copies;
    // Edits a refused save kept (no version): listed by the file's name.
    bool kept = false;
};

// Changelog versions as a list: the roles "version" ("major.minor", or the file
// name where the version is not known, "Unsaved <n>" for the file of kept
// edits "Unsaved edits <n>.kept"), "modified" (local time, "MMM dd yyyy
// hh:mm AP"), "damaged" (what the file holds is refused) and "problem" (why a
// file cannot be read, damaged or not).
// GUI thread only.
class ChangelogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int VersionRole = Qt::UserRole + 1;
    static constexpr int ModifiedRole = Qt::UserRole + 2;
    static constexpr int DamagedRole = Qt::UserRole + 3;
    static constexpr int ProblemRole = Qt::UserRole + 4;

    ChangelogListModel();

    void Clear();
    // Appends the entry unless one of the same version and modification time is
    // listed already (its file is then kept as a copy of that row). Damaged
    // files are each listed.
    void AddIfNew(ChangelogListEntry entry);
    // Ascending by version. Views see a reset, never a half-sorted list.
    void SortByVersion();
    // The file of that name was found to be damaged. A row with a copy not
    // found damaged stands for that copy instead: a damaged copy must not hide
    // an intact file of its version.
    void MarkDamaged(const std::string& fileName, const std::string& problem);
    // A read of the file of that name failed: nothing says it is damaged.
    void MarkUnreadable(const std::string& fileName, const std::string& problem);
    QString GetVersionString(std::size_t row) const;
    QString GetModifiedString(std::size_t row) const;
    // Null past the last row.
    const ChangelogListEntry* GetEntry(std::size_t row) const;
    void NotifyAllChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void MarkProblem(const std::string& fileName, const std::string& problem, bool damaged);

    std::vector<ChangelogListEntry> rows;
};

} // namespace mivo::qt
