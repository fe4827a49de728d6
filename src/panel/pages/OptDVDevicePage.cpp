/*
 * Shows a TDVDeviceList in a three-column view: name, description and mode. The first column's
 * check state is drawn as radio buttons. The model only reads the list through a pointer that
 * SetList gives it, and Reset makes the view read it again. A click on a check indicator changes
 * nothing in the model; it hands the row to OnCheckClick. The page builds the view, a Show All box
 * bound to the stored options and a Refresh button.
 */
#include "panel/pages/OptDVDevicePage.h"

#include "panel/OptionBindings.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Check boxes of the first column drawn as radio buttons: one device at a time.
class TRadioDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Cells without a check indicator paint as usual. Other cells are drawn in three layers: the
    // item to the right of the indicator, the background under the indicator, then a radio button
    // in the indicator's place.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override
    {
        QStyleOptionViewItem opt(Option);
        initStyleOption(&opt, Index);
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        const Qt::CheckState state = opt.checkState;
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect check =
            style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
        // The item without its indicator, then a radio button where the indicator goes.
        opt.checkState = Qt::Unchecked;
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        // The gap matches the background's edge. If the indicator ends at x 20, the item starts at
        // 24 and the background stops at 23, so no strip is left unpainted.
        opt.rect.setLeft(check.right() + 4);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, opt.widget);
        // A fresh option starts at the cell's left edge, so the background covers the whole
        // indicator area.
        QStyleOptionViewItem bg(Option);
        initStyleOption(&bg, Index);
        bg.rect.setRight(check.right() + 3);
        bg.text.clear();
        bg.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, Painter, opt.widget);
        QStyleOptionButton radio;
        radio.rect = check;
        radio.state =
            QStyle::State_Enabled | (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, Painter, opt.widget);
    }
};

} // namespace

// The model keeps no copy of the nodes, so an empty reset is enough to make views read the list
// again.
void TDVDeviceModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int TDVDeviceModel::rowCount(const QModelIndex &Parent) const
{
    // A flat table: no rows without a list, and no children under any row.
    return Parent.isValid() || !FList ? 0 : int(FList->Nodes().size());
}

int TDVDeviceModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : 3;
}

QVariant TDVDeviceModel::data(const QModelIndex &Index, int Role) const
{
    if (!FList || !Index.isValid() || Index.row() >= int(FList->Nodes().size()))
        return {};
    const TDVDeviceInfo &node = FList->Nodes()[size_t(Index.row())];
    switch (Role) {
    case Qt::DisplayRole:
        switch (Index.column()) {
        case 0:
            return QString::fromStdString(node.Name);
        case 1:
            return QString::fromStdString(node.Description);
        case 2:
            return QString::fromStdString(node.Mode);
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (Index.column() == 0)
            return node.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // The checked device in the palette's text colour (black on a light one), the others
        // greyed as disabled text is.
        return QApplication::palette().color(node.Checked ? QPalette::Active : QPalette::Disabled,
                                             QPalette::Text);
    default:
        return {};
    }
}

// The value is ignored and the node is not changed here. OnCheckClick receives the row, and data
// shows Checked as the list holds it. True is returned even when no handler is set.
bool TDVDeviceModel::setData(const QModelIndex &Index, const QVariant &, int Role)
{
    if (Role != Qt::CheckStateRole || Index.column() != 0)
        return false;
    if (OnCheckClick)
        OnCheckClick(Index.row());
    return true;
}

// Every cell can be selected, but only the first column can be checked.
Qt::ItemFlags TDVDeviceModel::flags(const QModelIndex &Index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TDVDeviceModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    static const char *const Captions[] = {"Name", "Descriptioin", "Mode"};
    // Sections outside 0 to 2 get no caption.
    return Section >= 0 && Section < 3 ? QString::fromLatin1(Captions[Section]) : QVariant();
}

TOptDVDevicePage::TOptDVDevicePage(TOptionBindings &Options, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsOptDVTransport"));
    auto *layout = new QVBoxLayout(this);
    VDT = new QTreeView(this);
    VDT->setObjectName(QStringLiteral("VDT"));
    VDT->setAccessibleName(QStringLiteral("DV devices"));
    // The model belongs to the view. It shows no rows until SetList gives it a list.
    VDTModel = new TDVDeviceModel(VDT);
    VDT->setModel(VDTModel);
    VDT->setItemDelegate(new TRadioDelegate(VDT));
    VDT->setRootIsDecorated(false);
    VDT->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Focus is shown across the whole row, to match row selection.
    VDT->setAllColumnsShowFocus(true);
    QHeaderView *header = VDT->header();
    header->setStretchLastSection(true); // "Mode" takes the spare width
    header->setSectionsMovable(false);
    VDT->setColumnWidth(0, 201);
    VDT->setColumnWidth(1, 150);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(VDT, 1);

    auto *bottom = new QHBoxLayout;
    ckVDTShowAllCapDev = new QCheckBox(QStringLiteral("Show All"), this);
    ckVDTShowAllCapDev->setObjectName(QStringLiteral("ckVDTShowAllCapDev"));
    Options.Bind(ckVDTShowAllCapDev);
    buVDTRefresh = new QToolButton(this);
    buVDTRefresh->setObjectName(QStringLiteral("buVDTRefresh"));
    buVDTRefresh->setText(QStringLiteral("Refresh"));
    buVDTRefresh->setAutoRaise(true);
    bottom->addWidget(ckVDTShowAllCapDev);
    bottom->addStretch(1);
    bottom->addWidget(buVDTRefresh);
    layout->addLayout(bottom);
}

} // namespace orvane
