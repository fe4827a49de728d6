// The connection list as a Qt table model, for the window's view: texts, the Ext mark, the
// activity flashes and the rows' visibility as roles, the Project cell editable. All logic is
// the list's (TConnectionList); this only translates, and passes the list's changes on as the
// model's signals. Main thread only.
#pragma once

#include "connections/ConnectionList.h"

#include <QAbstractTableModel>
#include <functional>

namespace orvane {

class TConnectionTableModel : public QAbstractTableModel, public IConnectionListView {
public:
    enum Role {
        // The colour of a lit flash cell (colPlay, colSeek); no value while the cell is dark.
        FlashColorRole = Qt::UserRole + 1,
        // Whether the row is shown (a view hides the others).
        VisibleRole,
        // Whether the row is the selected (Ext) connection.
        SelectedRole,
    };

    // The model makes itself the list's view.
    explicit TConnectionTableModel(TConnectionList &List, QObject *Parent = nullptr);
    ~TConnectionTableModel() override;

    // Called when the list asks to end an edit in progress (its row is about to go).
    std::function<void()> OnEndEdit;

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;

    // IConnectionListView
    void RowAboutToBeInserted(size_t Row) override;
    void RowInserted() override;
    void RowAboutToBeRemoved(size_t Row) override;
    void RowRemoved() override;
    void RowChanged(size_t Row) override;
    void ListChanged() override;
    void EndEdit() override;

private:
    TConnectionList &FList;
};

} // namespace orvane
