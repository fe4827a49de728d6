/*
 * Builds the connections page: a table with one selectable row at a time, drawn by a custom
 * delegate, buttons that hide or show all rows, and a collapsible options panel whose controls are
 * bound to stored options. The handlers that reach the list do nothing until Bind supplies a host.
 * Bind then creates a table model over the host's list, sizes the columns and pushes the current
 * box states into the list. The model's insert, change and reset signals re-run ApplyVisibility,
 * which hides each row whose VisibleRole is false. A row's selection is toggled through the list's
 * ToggleRow, either by a click in the Ext cell or by Space in the table's event filter.
 */
#include "panel/pages/ConnectionsPage.h"

#include "panel/OptionBindings.h"

#include "connections/ConnectionsHost.h"
#include "panel/ConnectionTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane {

namespace {

// Draws the Ext column as a radio mark and a lit activity cell as a square in its colour.
class TConnectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override
    {
        // Every column except Ext gets the standard painting. A valid FlashColorRole then adds an
        // 8x8 square whose corner sits 3 pixels up and left of the centre; for example, centre
        // (50,10) gives QRect(47,7,8,8).
        if (Index.column() != colExt) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            const QVariant flash = Index.data(TConnectionTableModel::FlashColorRole);
            if (flash.isValid()) {
                const QColor c = flash.value<QColor>();
                const QPoint centre = Option.rect.center();
                // Saving and restoring the painter keeps the pen and brush change from leaking
                // into cells painted later with the same painter.
                Painter->save();
                Painter->setPen(Qt::NoPen);
                Painter->setBrush(c);
                Painter->drawRect(QRect(centre.x() - 3, centre.y() - 3, 8, 8));
                Painter->restore();
            }
            return;
        }
        // For the Ext cell, the normal background and selection are drawn with the check indicator
        // removed, so only the radio mark shows the state.
        QStyleOptionViewItem base = Option;
        initStyleOption(&base, Index);
        base.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget *w = Option.widget;
        // Falls back to the application style when the option carries no widget.
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, Painter, w);
        QStyleOptionButton radio;
        radio.rect = Option.rect.adjusted(0, 2, 0, -2);
        const int side = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
        // The radio is a square of the style's exclusive-indicator width, centred with a one-pixel
        // shift right and down. For example, side 13 and centre (20,10) give left 20-6+1=15 and
        // top 10-6+1=5.
        radio.rect = QRect(Option.rect.center().x() - side / 2 + 1,
                           Option.rect.center().y() - side / 2 + 1, side, side);
        // The mark is always drawn enabled; it is on or off according to the model's SelectedRole
        // for the row.
        radio.state =
            QStyle::State_Enabled |
            (Index.data(TConnectionTableModel::SelectedRole).toBool() ? QStyle::State_On
                                                                      : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, Painter, w);
    }

    // The Ext mark is toggled by a click, not by the view's check box handling.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &Index) override
    {
        // Returning true in the Ext column consumes the events there, so no default check toggling
        // happens; the view's clicked handler does the toggle instead. Other columns return false
        // without the base class handling.
        return Index.column() == colExt;
    }
};

} // namespace

// Builds and wires every control before any host exists, which is why each list-related handler
// first checks FHost.
TConnectionsPage::TConnectionsPage(TOptionBindings &Options, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsConn"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    VST = new QTableView(this);
    VST->setObjectName(QStringLiteral("VST"));
    // Whole rows are selected, one at a time.
    VST->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts from these triggers; the currentChanged handler in Bind keeps the current
    // cell in the Project column, so that is the cell that gets edited.
    VST->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
    VST->verticalHeader()->hide();
    // Each row is one text line high plus 6 pixels.
    VST->verticalHeader()->setDefaultSectionSize(VST->fontMetrics().height() + 6);
    VST->horizontalHeader()->setSectionsMovable(true);
    VST->horizontalHeader()->setHighlightSections(false);
    VST->setShowGrid(false);
    VST->setWordWrap(false);
    VST->setItemDelegate(new TConnectionDelegate(VST));
    // Tab leaves the list for the next control; the arrows move inside it.
    VST->setTabKeyNavigation(false);
    VST->setAccessibleName(QStringLiteral("Connections"));
    // Lets eventFilter see the table's key presses before the table does, for the Space handling.
    VST->installEventFilter(this);
    layout->addWidget(VST, 1);

    auto *buttons = new QHBoxLayout;
    buShowConnOptions = new QToolButton(this);
    buShowConnOptions->setObjectName(QStringLiteral("buShowConnOptions"));
    // Options binds the toggle button to its stored checked state.
    Options.Bind(buShowConnOptions);
    buttons->addWidget(buShowConnOptions);
    buttons->addStretch(1);
    buVSTHide = new QPushButton(QStringLiteral("Hide all"), this);
    buVSTHide->setObjectName(QStringLiteral("buVSTHide"));
    buttons->addWidget(buVSTHide);
    buVSTShow = new QPushButton(QStringLiteral("Show all"), this);
    buVSTShow->setObjectName(QStringLiteral("buVSTShow"));
    buttons->addWidget(buVSTShow);
    layout->addLayout(buttons);

    paConnOptions = new QWidget(this);
    paConnOptions->setObjectName(QStringLiteral("paConnOptions"));
    auto *options = new QGridLayout(paConnOptions);
    options->setContentsMargins(0, 0, 0, 0);
    ckAutoSelLastNewCon =
        new QCheckBox(QStringLiteral("Select last active new connection"), paConnOptions);
    ckAutoSelLastNewCon->setObjectName(QStringLiteral("ckAutoSelLastNewCon"));
    Options.Bind(ckAutoSelLastNewCon);
    ckAutoSelLastActiveCon =
        new QCheckBox(QStringLiteral("Select last active connection"), paConnOptions);
    ckAutoSelLastActiveCon->setObjectName(QStringLiteral("ckAutoSelLastActiveCon"));
    Options.Bind(ckAutoSelLastActiveCon);
    ckVSTOnlyActive = new QCheckBox(QStringLiteral("Show only active"), paConnOptions);
    ckVSTOnlyActive->setObjectName(QStringLiteral("ckVSTOnlyActive"));
    Options.Bind(ckVSTOnlyActive);
    auto *becomeActive =
        new QGroupBox(QStringLiteral("Connection become active when"), paConnOptions);
    auto *becomeLayout = new QHBoxLayout(becomeActive);
    ckAutoSelSeeking = new QRadioButton(QStringLiteral("Seeking"), becomeActive);
    ckAutoSelSeeking->setObjectName(QStringLiteral("ckAutoSelSeeking"));
    Options.Bind(ckAutoSelSeeking);
    ckAutoSelPlaying = new QRadioButton(QStringLiteral("Playing"), becomeActive);
    ckAutoSelPlaying->setObjectName(QStringLiteral("ckAutoSelPlaying"));
    Options.Bind(ckAutoSelPlaying);
    becomeLayout->addWidget(ckAutoSelSeeking);
    becomeLayout->addWidget(ckAutoSelPlaying);
    becomeLayout->addStretch(1);
    options->addWidget(ckAutoSelLastNewCon, 0, 0);
    options->addWidget(ckAutoSelLastActiveCon, 1, 0);
    options->addWidget(ckVSTOnlyActive, 2, 0);
    options->addWidget(becomeActive, 0, 1, 3, 1);
    options->setColumnStretch(1, 1);
    layout->addWidget(paConnOptions);
    // Applies the button's initial checked state to the panel's visibility and the arrow text.
    ShowListOptions();

    // Loading the stored state sets the button quietly and then sends its click.
    connect(buShowConnOptions, &QToolButton::toggled, this, [this] { ShowListOptions(); });
    connect(buShowConnOptions, &QToolButton::clicked, this, [this] { ShowListOptions(); });
    connect(buVSTHide, &QPushButton::clicked, this, [this] {
        if (FHost)
            FHost->List().HideAll();
    });
    connect(buVSTShow, &QPushButton::clicked, this, [this] {
        if (FHost)
            FHost->List().ShowAll();
    });
    // Forwards the "only active" filter straight to the list.
    connect(ckVSTOnlyActive, &QCheckBox::toggled, this, [this](bool On) {
        if (FHost)
            FHost->List().SetOnlyActive(On);
    });
    // The two automatic rules exclude each other; the list decides, the boxes show it.
    auto autoSel = [this](QCheckBox *Box, bool On) {
        if (!FHost)
            return;
        TConnectionList &list = FHost->List();
        // Box selects which of the list's two setters receives the new state.
        if (Box == ckAutoSelLastNewCon)
            list.SetAutoSelLastNewCon(On);
        else
            list.SetAutoSelLastActiveCon(On);
        // Reads both states back from the list with signals blocked, so the rewrite cannot
        // re-enter this handler. Whatever the list keeps is what both boxes then show.
        const QSignalBlocker a(ckAutoSelLastNewCon), b(ckAutoSelLastActiveCon);
        ckAutoSelLastNewCon->setChecked(list.AutoSelLastNewCon());
        ckAutoSelLastActiveCon->setChecked(list.AutoSelLastActiveCon());
    };
    connect(ckAutoSelLastNewCon, &QCheckBox::toggled, this,
            [this, autoSel](bool On) { autoSel(ckAutoSelLastNewCon, On); });
    connect(ckAutoSelLastActiveCon, &QCheckBox::toggled, this,
            [this, autoSel](bool On) { autoSel(ckAutoSelLastActiveCon, On); });
    // Only Seeking is connected. The two radios share one parent and so exclude each other; On
    // false therefore means Playing.
    connect(ckAutoSelSeeking, &QRadioButton::toggled, this, [this](bool On) {
        if (FHost)
            FHost->List().SetActiveWhenSeeking(On);
    });
    // A click in the Ext cell (pressed and released there) toggles the row's selection.
    connect(VST, &QTableView::clicked, this, [this](const QModelIndex &Index) {
        // Clicks in other columns are ignored; the row number is passed on unchanged as an index
        // into the list.
        if (FHost && Index.column() == colExt)
            FHost->List().ToggleRow(size_t(Index.row()));
    });
}

// Detaches the model from VST before FModel is destroyed, which happens ahead of the child
// widgets.
TConnectionsPage::~TConnectionsPage()
{
    Unbind();
}

void TConnectionsPage::Bind(TConnectionsHost &Host)
{
    // Unbinding first means a second Bind replaces the old model and host rather than keeping
    // both.
    Unbind();
    FHost = &Host;
    // The model reads the host's list, so the host must stay alive while it is bound.
    FModel = std::make_unique<TConnectionTableModel>(Host.List());
    VST->setModel(FModel.get());
    QHeaderView *header = VST->horizontalHeader();
    const QFontMetrics metrics = VST->fontMetrics();
    // Each column's width is the larger of its set width and its caption plus 14 pixels. For
    // example, a set width of 30 and a caption 40 pixels wide give 54.
    for (int c = 0; c < colCount; ++c) {
        // Never narrower than its caption, nor the Time column than a signed timecode.
        int width = std::max(
            ConnectionColumns[size_t(c)].Width,
            metrics.horizontalAdvance(QString::fromLatin1(ConnectionColumns[size_t(c)].Caption)) +
                14);
        if (c == colTime)
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("-00:00:00.00")) + 14);
        header->resizeSection(c, width);
        // N, Name and Project can be resized by the user; all other columns keep a fixed width.
        header->setSectionResizeMode(c, c == colN || c == colName || c == colProject
                                            ? QHeaderView::Interactive
                                            : QHeaderView::Fixed);
    }
    // The Project column takes the width left over.
    header->setSectionResizeMode(colProject, QHeaderView::Stretch);
    // The Cmd column exists in the model but is never shown.
    VST->setColumnHidden(colCmd, true);
    // An edit whose row is about to go ends without writing its text.
    FModel->OnEndEdit = [this] {
        if (QWidget *editor = VST->indexWidget(VST->currentIndex()))
            emit VST->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    };
    // Any row insert, data change or reset can change which rows are visible, so each one
    // reapplies the hidden flags.
    connect(FModel.get(), &QAbstractItemModel::rowsInserted, this, [this] { ApplyVisibility(); });
    connect(FModel.get(), &QAbstractItemModel::dataChanged, this, [this] { ApplyVisibility(); });
    connect(FModel.get(), &QAbstractItemModel::modelReset, this, [this] { ApplyVisibility(); });
    // Only the Project cell is edited: the focus stays in its column.
    connect(VST->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &Current) {
                // Moving to a sibling fires currentChanged again, and that second call passes this
                // check because its column is already Project.
                if (Current.isValid() && Current.column() != colProject)
                    VST->setCurrentIndex(Current.siblingAtColumn(colProject));
            });
    // Applies visibility once for the rows the model already has.
    ApplyVisibility();
    // With signals blocked, the list takes the boxes' current (stored) states without running the
    // toggled handlers above.
    const QSignalBlocker a(ckAutoSelLastNewCon), b(ckAutoSelLastActiveCon), c(ckVSTOnlyActive),
        d(ckAutoSelSeeking), e(ckAutoSelPlaying);
    TConnectionList &list = Host.List();
    list.SetAutoSelLastNewCon(ckAutoSelLastNewCon->isChecked());
    list.SetAutoSelLastActiveCon(ckAutoSelLastActiveCon->isChecked());
    list.SetActiveWhenSeeking(ckAutoSelSeeking->isChecked());
    list.SetOnlyActive(ckVSTOnlyActive->isChecked());
}

void TConnectionsPage::Unbind()
{
    // Does nothing when not bound; FModel and FHost are set together in Bind.
    if (!FModel)
        return;
    // The view lets go of the model before the model is destroyed.
    VST->setModel(nullptr);
    FModel.reset();
    FHost = nullptr;
}

void TConnectionsPage::ApplyVisibility()
{
    if (!FModel)
        return;
    // Each row's visibility is read from its Ext cell's VisibleRole.
    for (int r = 0; r < FModel->rowCount(); ++r)
        VST->setRowHidden(
            r, !FModel->index(r, colExt).data(TConnectionTableModel::VisibleRole).toBool());
    // Repaints the viewport so flash squares and radio marks follow the new state.
    VST->viewport()->update();
}

void TConnectionsPage::ShowListOptions()
{
    // A checked button means the panel is open and shows "<<"; unchecked shows ">>".
    const bool down = buShowConnOptions->isChecked();
    paConnOptions->setVisible(down);
    buShowConnOptions->setText(down ? QStringLiteral("<<") : QStringLiteral(">>"));
}

bool TConnectionsPage::eventFilter(QObject *Watched, QEvent *Event)
{
    // Space toggles the focused row's selection (an open editor takes its own keys).
    if (Watched == VST && Event->type() == QEvent::KeyPress && FHost &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
        const QModelIndex current = VST->currentIndex();
        // Space is consumed even when no cell is current, so the view never acts on it. Without a
        // host, Space falls through to the view.
        if (current.isValid())
            FHost->List().ToggleRow(size_t(current.row()));
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace orvane
