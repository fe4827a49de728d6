/*
 * Presents a TCmdLists object in three views: two flat tables from TCmdTreeModel, one for the
 * Buttons tree and one for the Events tree, and a list of lines from TCmdLineModel. After Bind,
 * view selections and the four edit buttons call into the lists. The lists' OnChanged runs
 * Refresh, which pushes the current tree, the selected node and the selected line back into the
 * views, with FSyncing set so that those updates are not forwarded again. An event filter on both
 * trees adds keys that move between them and keys for visibility and caption editing.
 */
#include "panel/pages/OptCmdPage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvane {

namespace {

using TTree = TCmdLists::TTree;
// These are column indices, not a count: ColCount is the fourth column, "Cnt", which is why
// columnCount returns 4.
constexpr int ColName = 0, ColCaption = 1, ColVis = 2, ColCount = 3;

} // namespace

// --- TCmdTreeModel ---

TCmdTreeModel::TCmdTreeModel(TCmdLists &Lists, TTree Tree, QObject *Parent)
    : QAbstractTableModel(Parent), FLists(Lists), FTree(Tree)
{
}

int TCmdTreeModel::rowCount(const QModelIndex &Parent) const
{
    // A flat table: valid parents have no children, and the top level has one row per node of this
    // model's tree.
    return Parent.isValid() ? 0 : static_cast<int>(FLists.Nodes(FTree).size());
}

int TCmdTreeModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : 4;
}

QVariant TCmdTreeModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TCmdListNode &node = FLists.Nodes(FTree)[Index.row()];
    if (Role == Qt::DisplayRole || Role == Qt::EditRole) {
        switch (Index.column()) {
        case ColName:
            return QString::fromStdString(node.Name);
        case ColCaption:
            return QString::fromStdString(node.Caption);
        case ColCount:
            return node.Count ? QVariant(node.Count) : QVariant(QString());
        default:
            return {};
        }
    }
    // Only the Buttons tree has the visibility check box; the Events tree returns nothing there.
    if (Role == Qt::CheckStateRole && Index.column() == ColVis && FTree == TTree::Buttons)
        return node.Visible ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TCmdTreeModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    // Edits write straight into the lists and emit no dataChanged here; the rows are redrawn by
    // Repaint when Refresh runs.
    if (!Index.isValid() || FTree != TTree::Buttons)
        return false;
    if (Role == Qt::EditRole && Index.column() == ColCaption) {
        FLists.SetButtonCaption(Index.row(), Value.toString().toStdString());
        return true;
    }
    if (Role == Qt::CheckStateRole && Index.column() == ColVis) {
        // The check value is ignored: each click on the check box flips the node's visibility.
        FLists.ToggleButtonVisible(Index.row());
        return true;
    }
    return false;
}

Qt::ItemFlags TCmdTreeModel::flags(const QModelIndex &Index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FTree == TTree::Buttons && Index.column() == ColCaption)
        f |= Qt::ItemIsEditable;
    if (FTree == TTree::Buttons && Index.column() == ColVis)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TCmdTreeModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    switch (Section) {
    case ColName:
        return FTree == TTree::Buttons ? QStringLiteral("Button") : QStringLiteral("Event");
    case ColCaption:
        return QStringLiteral("Caption");
    case ColVis:
        return QStringLiteral("Vis");
    case ColCount:
        return QStringLiteral("Cnt");
    default:
        return {};
    }
}

void TCmdTreeModel::Repaint()
{
    // Marks every cell changed in one signal, e.g. five rows give the range (0,0) to (4,3); an
    // empty model is skipped, since index(-1, …) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// --- TCmdLineModel ---

int TCmdLineModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FLists.Lines().size());
}

QVariant TCmdLineModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount() || Role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(FLists.Lines()[Index.row()].Caption);
}

void TCmdLineModel::Reload()
{
    // An empty reset still makes the view re-read rowCount and every row, which covers added or
    // removed lines; it also drops the current index, which Refresh sets again.
    beginResetModel();
    endResetModel();
}

// --- TOptCmdPage ---

TOptCmdPage::TOptCmdPage(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsOptCmd"));
    auto *layout = new QHBoxLayout(this);

    auto *trees = new QVBoxLayout;
    auto makeTree = [this](const char *Name) {
        auto *v = new QTreeView(this);
        v->setObjectName(QLatin1String(Name));
        v->setRootIsDecorated(false);
        v->setItemsExpandable(false);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setAllColumnsShowFocus(true);
        // Editing is requested on both trees, but flags allow it only in the Buttons caption
        // column.
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        // The page filters both trees' events so it can follow which tree has focus and handle its
        // own keys.
        v->installEventFilter(this);
        return v;
    };
    VBT_Bt = makeTree("VBT_Bt");
    VBT_Ev = makeTree("VBT_Ev");
    VBT_Bt->setAccessibleName(QStringLiteral("Button command lists"));
    VBT_Ev->setAccessibleName(QStringLiteral("Event command lists"));
    trees->addWidget(VBT_Bt, 6);
    trees->addWidget(VBT_Ev, 8);
    VBT_Bt->setMinimumWidth(210);
    VBT_Ev->setMinimumWidth(210);
    layout->addLayout(trees, 1);

    auto *right = new QVBoxLayout;
    cbVBT_CmdList = new QComboBox(this);
    cbVBT_CmdList->setObjectName(QStringLiteral("cbVBT_CmdList"));
    cbVBT_CmdList->setAccessibleName(QStringLiteral("Command to add"));
    cbVBT_CmdList->setMaxVisibleItems(14);
    // The long captions may not widen the window; the open list shows them whole.
    cbVBT_CmdList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbVBT_CmdList->setMinimumContentsLength(14);
    auto *items = new QStandardItemModel(cbVBT_CmdList);
    for (const TCmdComboItem &item : CmdComboItems) {
        // Entries with Code 0 are bold section headers, and the others are indented four spaces
        // under them; there is one combo row per item, so the combo index matches the position in
        // CmdComboItems.
        const bool header = item.Code == 0;
        auto *it = new QStandardItem((header ? QString() : QStringLiteral("    ")) +
                                     QString::fromLatin1(item.Caption));
        if (header) {
            QFont f = it->font();
            f.setBold(true);
            it->setFont(f);
        }
        items->appendRow(it);
    }
    cbVBT_CmdList->setModel(items);
    // The popup is made wide enough for the longest caption plus 24 pixels, while the closed box
    // stays narrow.
    cbVBT_CmdList->view()->setMinimumWidth(cbVBT_CmdList->view()->sizeHintForColumn(0) + 24);
    cbVBT_CmdList->setCurrentIndex(-1); // nothing chosen at start
    cbVBT_CmdList->setPlaceholderText(QStringLiteral("Choose a command to add"));
    right->addWidget(cbVBT_CmdList);

    auto *buttons = new QHBoxLayout;
    // Each button carries its edit code in the "Tag" property, which the shared click handler
    // reads back.
    auto makeButton = [&](const char *Name, const QString &Text, int Tag) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(Name));
        b->setText(Text);
        b->setProperty("Tag", Tag);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(b);
        return b;
    };
    buVBT_AddCmd = makeButton("buVBT_AddCmd", QStringLiteral("Add"), kEditAdd);
    buVBT_MoveUpCmd = makeButton("buVBT_MoveUpCmd", QStringLiteral("Up"), kEditUp);
    buVBT_MoveDownCmd = makeButton("buVBT_MoveDownCmd", QStringLiteral("Down"), kEditDown);
    buVBT_DelCmd = makeButton("buVBT_DelCmd", QStringLiteral("Delete"), kEditDelete);
    buttons->addStretch(1);
    right->addLayout(buttons);

    VBLT = new QListView(this);
    VBLT->setObjectName(QStringLiteral("VBLT"));
    VBLT->setAccessibleName(QStringLiteral("Commands of the list"));
    VBLT->setSelectionMode(QAbstractItemView::SingleSelection);
    VBLT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(VBLT, 1);
    layout->addLayout(right, 1);
}

QTreeView *TOptCmdPage::View(TTree Tree) const
{
    return Tree == TTree::Buttons ? VBT_Bt : VBT_Ev;
}

void TOptCmdPage::Bind(TCmdLists &L)
{
    FLists = &L;
    FBtModel = new TCmdTreeModel(L, TTree::Buttons, this);
    FEvModel = new TCmdTreeModel(L, TTree::Events, this);
    FLineModel = new TCmdLineModel(L, this);
    VBT_Bt->setModel(FBtModel);
    VBT_Ev->setModel(FEvModel);
    VBLT->setModel(FLineModel);
    VBT_Ev->setColumnHidden(ColCaption, true);
    VBT_Ev->setColumnHidden(ColVis, true);
    for (QTreeView *v : {VBT_Bt, VBT_Ev}) {
        v->header()->setStretchLastSection(false);
        v->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // The caption column of the Buttons tree and the name column of the Events tree take the
        // spare width; the other columns fit their contents.
        v->header()->setSectionResizeMode(v == VBT_Bt ? ColCaption : ColName, QHeaderView::Stretch);
        v->header()->setSectionsMovable(false);
    }

    // Connected only after setModel, because setModel replaces each view's selection model.
    for (TTree tree : {TTree::Buttons, TTree::Events}) {
        connect(View(tree)->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, tree](const QModelIndex &Current) {
                    if (FSyncing)
                        return;
                    // Selecting in the other tree first makes it the current tree, which refreshes
                    // the views, and then selects the row in the lists.
                    if (FLists->CurrentTree() != tree)
                        EnterTree(tree);
                    FLists->Select(tree, Current.row());
                });
    }
    connect(VBLT->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &Current) {
                if (!FSyncing)
                    FLists->SelectLine(Current.row());
            });
    for (QToolButton *b : {buVBT_AddCmd, buVBT_MoveUpCmd, buVBT_MoveDownCmd, buVBT_DelCmd}) {
        connect(b, &QToolButton::clicked, this, [this, b] {
            // The add uses the combo's current index, which is -1 if nothing is chosen.
            FLists->buVBT_AddToVBLTCmdClick(b->property("Tag").toInt(),
                                            cbVBT_CmdList->currentIndex());
        });
    }
    // From here on each change to the lists refreshes the page; the first Refresh shows the
    // starting state.
    L.OnChanged = [this] { Refresh(); };
    Refresh();
}

void TOptCmdPage::EnterTree(TTree Tree)
{
    FLists->Enter(Tree);
    Refresh();
}

bool TOptCmdPage::eventFilter(QObject *Watched, QEvent *Event)
{
    if (FLists && (Watched == VBT_Bt || Watched == VBT_Ev)) {
        const TTree tree = Watched == VBT_Bt ? TTree::Buttons : TTree::Events;
        // Focus arriving by mouse or Tab switches the lists' current tree before any key is
        // handled.
        if (Event->type() == QEvent::FocusIn && FLists->CurrentTree() != tree)
            EnterTree(tree);
        if (Event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(Event);
            const int sel = FLists->Selected(tree);
            const int last = static_cast<int>(FLists->Nodes(tree).size()) - 1;
            // Handled keys return true so the tree view never sees them; other keys fall through
            // to normal navigation.
            if (tree == TTree::Buttons && key->key() == Qt::Key_Space && sel >= 0) {
                FLists->ToggleButtonVisible(sel);
                return true;
            }
            if (tree == TTree::Buttons && key->key() == Qt::Key_F2 && sel >= 0) {
                VBT_Bt->edit(FBtModel->index(sel, ColCaption));
                return true;
            }
            // Down on the last button moves focus and the current row to the first event, and the
            // focus event then makes Events the current tree.
            if (tree == TTree::Buttons && key->key() == Qt::Key_Down && sel == last) {
                VBT_Ev->setFocus();
                VBT_Ev->setCurrentIndex(FEvModel->index(0, 0));
                return true;
            }
            // Up on the first event returns focus to a row of the Buttons tree in the same way.
            if (tree == TTree::Events && key->key() == Qt::Key_Up && sel == 0) {
                VBT_Bt->setFocus();
                VBT_Bt->setCurrentIndex(
                    FBtModel->index(last < 0 ? 0 : FBtModel->rowCount() - 1, 0));
                return true;
            }
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// The views follow the lists: the current tree shows its selected node, the other none;
// VBLT shows the lines with the selected one current.
void TOptCmdPage::Refresh()
{
    if (!FLists)
        return;
    // Setting the current indexes below raises selection signals, and FSyncing makes their
    // handlers return at once.
    FSyncing = true;
    FBtModel->Repaint();
    FEvModel->Repaint();
    for (TTree tree : {TTree::Buttons, TTree::Events}) {
        QTreeView *v = View(tree);
        if (tree == FLists->CurrentTree() && FLists->Selected(tree) >= 0)
            v->setCurrentIndex(v->model()->index(FLists->Selected(tree), 0));
        else
            v->selectionModel()->clearSelection();
    }
    FLineModel->Reload();
    if (FLists->SelectedLine() >= 0)
        VBLT->setCurrentIndex(FLineModel->index(FLists->SelectedLine()));
    FSyncing = false;
}

} // namespace orvane
