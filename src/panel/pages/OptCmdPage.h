// The options tab "Custom Commands": the button and event trees (VBT_Bt, VBT_Ev), the
// commands of the selected list (VBLT), the command combo and the four editor buttons. The
// page shows and edits a TCmdLists, which saves every change.
#pragma once

#include "panel/CmdLists.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QWidget>

class QComboBox;
class QListView;
class QToolButton;
class QTreeView;

namespace orvane {

// One command tree: columns "Button"/"Event", "Caption", "Vis", "Cnt".
class TCmdTreeModel : public QAbstractTableModel {
public:
    TCmdTreeModel(TCmdLists &Lists, TCmdLists::TTree Tree, QObject *Parent);
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    void Repaint();

private:
    TCmdLists &FLists;
    TCmdLists::TTree FTree;
};

// The lines of VBLT.
class TCmdLineModel : public QAbstractListModel {
public:
    TCmdLineModel(TCmdLists &Lists, QObject *Parent) : QAbstractListModel(Parent), FLists(Lists) {}
    int rowCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    void Reload();

private:
    TCmdLists &FLists;
};

class TOptCmdPage : public QWidget {
public:
    explicit TOptCmdPage(QWidget *Parent = nullptr);
    // Shows Lists from now on; call once the trees are set up.
    void Bind(TCmdLists &Lists);

    QTreeView *VBT_Bt = nullptr;
    QTreeView *VBT_Ev = nullptr;
    QListView *VBLT = nullptr;
    QComboBox *cbVBT_CmdList = nullptr;
    QToolButton *buVBT_AddCmd = nullptr;
    QToolButton *buVBT_MoveUpCmd = nullptr;
    QToolButton *buVBT_MoveDownCmd = nullptr;
    QToolButton *buVBT_DelCmd = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Refresh();
    void EnterTree(TCmdLists::TTree Tree);
    QTreeView *View(TCmdLists::TTree Tree) const;

    TCmdLists *FLists = nullptr;
    TCmdTreeModel *FBtModel = nullptr;
    TCmdTreeModel *FEvModel = nullptr;
    TCmdLineModel *FLineModel = nullptr;
    bool FSyncing = false;
};

} // namespace orvane
