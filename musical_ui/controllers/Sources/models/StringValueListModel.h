#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// A choice list for QML views: rows of a display text and an integer value, for
// example the General MIDI programs of the mixer. Rows are only ever appended.
//
// GUI thread only.
class StringValueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Item {
        QString text;
        int value = 0;
    };

    enum Role {
        ValueRole = Qt::UserRole + 1,
        DisplayNameRole = Qt::UserRole + 2,
    };

    explicit StringValueListModel(QObject* parent = nullptr);

    void append(const Item& item);
    void append(const QString& text, int value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Item> items;
};
