#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <memory>

#include "DualRoleItem.h"

// A list of shared two-text rows with an integer value for QML views. Subclasses
// may add roles beyond SecondRole: they extend roleNames() and answer the new
// roles in data() and setData(), handing the others to this class. dataStr()
// then finds their roles too.
//
// GUI thread only.
class DualRoledListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1,
        FirstRole = Qt::UserRole + 2,
        SecondRole = Qt::UserRole + 3,
    };

    explicit DualRoledListModel(QObject* parent = nullptr);

    void append(std::shared_ptr<DualRoleItem> item);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // Removes `count` rows from `row`; asks outside the list change nothing and
    // return false.
    Q_INVOKABLE bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The row's data for the role of that name; a name that is no role reads as
    // the display role.
    Q_INVOKABLE QVariant dataStr(int index, const QString& role) const;

protected:
    bool IsRow(int row) const;

    QList<std::shared_ptr<DualRoleItem>> rows;
};
