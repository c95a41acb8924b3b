/*
 * Holds the rows of the changelog version list and serves them to QML through four roles. AddIfNew
 * appends rows and folds readable duplicates into an existing row's copies, and SortByVersion
 * orders them. MarkDamaged and MarkUnreadable later attach problems, first moving a row onto a
 * copy when it has one. The Get*String helpers format a row, and data converts known versions and
 * times to the desktop's digits.
 */
#include "ChangelogListModel.h"

#include "WindowNumbers.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <filesystem>

namespace mivo::qt {

ChangelogListModel::ChangelogListModel()
    : QAbstractListModel(nullptr)
{
}

void ChangelogListModel::Clear()
{
    while (!rows.empty()) {
        // Rows are removed one at a time from the front, each inside its own begin/end pair; on an
        // empty list nothing is emitted.
        beginRemoveRows(QModelIndex(), 0, 0);
        rows.erase(rows.begin());
        endRemoveRows();
    }
}

void ChangelogListModel::AddIfNew(ChangelogListEntry entry)
{
    // Only a readable row without kept edits can absorb an entry, so rows with a problem or kept
    // edits are never merged into.
    const auto sameReadable = [&entry](const ChangelogListEntry& row) {
        return row.problem.empty() && !row.kept && row.version == entry.version
            && row.modified == entry.modified;
    };
    if (entry.problem.empty() && !entry.kept) {
        const auto same = std::find_if(rows.begin(), rows.end(), sameReadable);
        if (same != rows.end()) {
            // A merged entry with no file name (a web-service version) adds no copy and is simply
            // dropped.
            if (!entry.fileName.empty()) {
                same->copies.push_back(std::move(entry.fileName));
            }
            return;
        }
    }
    const int row = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), row, row);
    rows.push_back(std::move(entry));
    endInsertRows();
}

void ChangelogListModel::SortByVersion()
{
    beginResetModel();
    // Kept edits were made on the version they carry: listed right after it.
    std::stable_sort(rows.begin(), rows.end(), [](const ChangelogListEntry& a, const ChangelogListEntry& b) {
        // Built from operator< alone: on equal versions a row without kept edits comes before a
        // kept one, and stable_sort keeps insertion order among the rest.
        return a.version < b.version || (!(b.version < a.version) && !a.kept && b.kept);
    });
    endResetModel();
}

void ChangelogListModel::MarkDamaged(const std::string& fileName, const std::string& problem)
{
    MarkProblem(fileName, problem, true);
}

void ChangelogListModel::MarkUnreadable(const std::string& fileName, const std::string& problem)
{
    MarkProblem(fileName, problem, false);
}

void ChangelogListModel::MarkProblem(const std::string& fileName, const std::string& problem, bool damaged)
{
    // An empty name would match web-service rows, whose file name is empty, so it is ignored.
    if (fileName.empty()) {
        return;
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::vector<std::string>& copies = rows[row].copies;
        // The name is first removed from every row's copies, so a damaged or unreadable copy can
        // never be promoted later.
        copies.erase(std::remove(copies.begin(), copies.end(), fileName), copies.end());
        if (rows[row].fileName == fileName && rows[row].problem.empty()) {
            // Example: a row for a.cl with copies [b.cl]; a report on a.cl makes b.cl the row's
            // file and empties copies, with no problem set; a later report on b.cl then marks the
            // row.
            if (!copies.empty()) {
                rows[row].fileName = std::move(copies.front());
                copies.erase(copies.begin());
                continue;
            }
            rows[row].problem = problem;
            rows[row].damaged = damaged;
            const QModelIndex changed = index(static_cast<int>(row));
            emit dataChanged(changed, changed, { DamagedRole, ProblemRole });
        }
    }
}

QString ChangelogListModel::GetVersionString(std::size_t row) const
{
    if (row >= rows.size()) {
        return {};
    }
    if (rows[row].kept) {
        // "Unsaved edits 7.kept" as "Unsaved 7": the column is a version's width.
        const std::string stem = std::filesystem::path(rows[row].fileName).stem().string();
        // The suffix starts at the last space and keeps it: the stem "Unsaved edits 7" yields "
        // 7".
        return QStringLiteral("Unsaved") + QString::fromStdString(stem.substr(stem.rfind(' ')));
    }
    return QString::fromStdString(
        rows[row].versionKnown ? rows[row].version.GetAsString() : rows[row].fileName);
}

QString ChangelogListModel::GetModifiedString(std::size_t row) const
{
    // A file whose header cannot be read has no time to show.
    if (row >= rows.size() || (!rows[row].problem.empty() && rows[row].modified == 0)) {
        return {};
    }
    // modified holds seconds since the epoch in UTC; the C locale keeps month names and AM/PM in
    // English whatever the desktop's language.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(rows[row].modified).toLocalTime();
    return QLocale::c().toString(time, QStringLiteral("MMM dd yyyy hh:mm AP"));
}

const ChangelogListEntry* ChangelogListModel::GetEntry(std::size_t row) const
{
    return row < rows.size() ? &rows[row] : nullptr;
}

void ChangelogListModel::NotifyAllChanged()
{
    if (rows.empty()) {
        return;
    }
    // An empty role list tells views that any role of every row may have changed.
    emit dataChanged(index(0), index(static_cast<int>(rows.size()) - 1), {});
}

int ChangelogListModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(rows.size());
}

QVariant ChangelogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    // The window shows the numbers in the desktop's digits, as the main window
    // writes the log's version; a file name stands for a version it does not
    // know and is shown as it is.
    switch (role) {
    case VersionRole:
        return row < rows.size() && rows[row].versionKnown ? window_numbers::Digits(GetVersionString(row))
                                                           : GetVersionString(row);
    case ModifiedRole:
        return window_numbers::Digits(GetModifiedString(row));
    case DamagedRole:
        // True only for a row whose problem was reported as damage, not just as a failed read.
        return row < rows.size() && !rows[row].problem.empty() && rows[row].damaged;
    case ProblemRole:
        return row < rows.size() ? QString::fromStdString(rows[row].problem) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChangelogListModel::roleNames() const
{
    return { { VersionRole, QByteArrayLiteral("version") }, { ModifiedRole, QByteArrayLiteral("modified") },
        { DamagedRole, QByteArrayLiteral("damaged") }, { ProblemRole, QByteArrayLiteral("problem") } };
}

} // namespace mivo::qt
