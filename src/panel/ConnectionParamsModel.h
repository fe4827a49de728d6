// The connection parameter table as a Qt table model for the options page's view: texts,
// colours, the two check marks and the current row as roles, edits forwarded to the
// parameters, which apply and store them. The table changes outside the model too (a hello
// adds a row, the selected connection changes): Refresh shows it, once per turn of the loop.
// Main thread only.
#pragma once

#include "connections/ConnectionParams.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

class TConnectionParamsModel : public QAbstractTableModel {
public:
    enum Role {
        CheckedRole = Qt::UserRole + 1, // columns 3 and 6: the check mark
        CurrentRowRole,                 // the selected connection's row
        EditorRole,                     // the column's TParamsEditor
        MinRole,                        // the spin range; no value for none
        MaxRole,
    };

    // SelectedName gives the selected connection's Name (the current row), or nothing.
    TConnectionParamsModel(TConnectionParameters &Params,
                           std::function<std::optional<std::string>()> SelectedName,
                           QObject *Parent = nullptr);

    TConnectionParameters &Parameters() { return FParams; }
    // Shows the table as it is now, after the current call has returned.
    void Refresh();
    void RefreshNow();

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;

private:
    TConnectionParameters &FParams;
    std::function<std::optional<std::string>()> SelectedName;
    bool FRefreshPosted = false;
};

} // namespace orvane
