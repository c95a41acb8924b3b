#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <vector>

namespace mivo::qt {

// The common part of the edit panel's list models: the rows of a vector, one
// list row each; the model says by its roles what a view shows of them.
template <typename Row> class RowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A list: rows have no children of their own.
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }

    // An empty item for a row outside the list.
    Row ItemAt(int row) const
    {
        const Row* found = RowAt(row);
        return found != nullptr ? *found : Row {};
    }

protected:
    // Null for a row outside the list.
    const Row* RowAt(int row) const
    {
        return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)]
                                                               : nullptr;
    }
    const Row* RowAt(const QModelIndex& index) const
    {
        return index.isValid() ? RowAt(index.row()) : nullptr;
    }
    // The first row the predicate accepts; -1 when none.
    template <typename Predicate> int FindRow(Predicate&& accepts) const
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (accepts(rows[i])) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<Row> rows;
};

} // namespace mivo::qt
