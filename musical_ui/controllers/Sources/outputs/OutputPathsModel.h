#pragma once

#include <mivo_core/CL/OutputPath.h>

#include <QAbstractListModel>
#include <QString>

#include <vector>

Q_DECLARE_METATYPE(CL::OutputPath)

namespace mivo::qt {

// The show's output paths with their devices on this machine, one row each, for
// the output-path window. Rows outside the list read as empty and change nothing.
//
// GUI thread only.
class OutputPathsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathNameRole = 257,
        PathIdRole = 258,
        PathDeviceNameRole = 259,
        PathDeviceIdRole = 260,
    };

    explicit OutputPathsModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Replaces the row by the CL::OutputPath the value holds, whatever the role,
    // and emits AddOutputPathSignal with it; no dataChanged (the caller emits it).
    // False for a row out of range or a value that holds no path.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QString PathName(int row) const;
    Q_INVOKABLE QString PathId(int row) const;
    Q_INVOKABLE QString PathDeviceName(int row) const;
    Q_INVOKABLE QString PathDeviceId(int row) const;

    // Replaces the row with the same id (dataChanged, no signal), or appends the
    // path as the last row and emits AddOutputPathSignal.
    void AddOrReplacePath(const CL::OutputPath& path);
    // Emits RemoveOutputPathSignal with the row's path, then removes the row.
    void RemovePathAt(int row);
    // A copy of the row; a default path for a row out of range.
    CL::OutputPath PathAt(int row) const;
    std::string PathIdAt(int row) const;
    const std::vector<CL::OutputPath>& Paths() const { return paths; }

signals:
    void AddOutputPathSignal(CL::OutputPath path);
    void RemoveOutputPathSignal(CL::OutputPath path);

private:
    bool HasRow(int row) const;

    std::vector<CL::OutputPath> paths;
};

} // namespace mivo::qt

Q_DECLARE_METATYPE(mivo::qt::OutputPathsModel*)
