#pragma once

#include <QAbstractListModel>
#include <QString>

#include <mivo_core/CL/ChangeLog.h>

#include <cstddef>
#include <vector>

namespace mivo::qt {

// Changelog versions as a list: the roles "version" ("major.minor") and
// "modified" (local time, "MMM dd yyyy hh:mm AP"). GUI thread only.
class ChangelogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int VersionRole = Qt::UserRole + 1;
    static constexpr int ModifiedRole = Qt::UserRole + 2;

    ChangelogListModel();

    void Clear();
    // Appends a copy unless an equal changelog is listed already.
    void AddIfNew(const CL::ChangeLog& changelog);
    // Ascending by version. Views see a reset, never a half-sorted list.
    void SortByVersion();
    QString GetVersionString(std::size_t row) const;
    QString GetModifiedString(std::size_t row) const;
    void NotifyAllChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<CL::ChangeLog> rows;
};

} // namespace mivo::qt
