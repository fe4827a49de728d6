/*
 * Builds the Connections options tab around the table VCT, whose model is made only in Bind, so
 * every handler first checks that a model exists. The delegate takes from the model's roles which
 * editor a cell gets, whether a check mark is drawn and whether the row is framed. Mouse presses,
 * clicks and the Space key go to the bound parameters as MouseDown, MouseUp and SpaceKey, and the
 * model is refreshed afterwards. FitColumns runs on every resize of the table until the user drags
 * a column, and Unbind detaches the model from the view before the model is freed.
 */
#include "panel/pages/OptConnectionsPage.h"

#include "panel/OptionBindings.h"

#include "connections/ConnectionParams.h"
#include "panel/ConnectionParamsModel.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <limits>

namespace orvane {

namespace {

using Model = TConnectionParamsModel;

// The column's editor, the owner-drawn check marks and the current row's frame.
class TParamsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The model's EditorRole picks the editor. Spin gets a frameless spin box bounded by the
    // model's limits, DropDown gets a combo with two fixed entries, and any other value gets the
    // default editor.
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override
    {
        switch (TParamsEditor(Index.data(Model::EditorRole).toInt())) {
        case TParamsEditor::Spin: {
            auto *spin = new QSpinBox(Parent);
            const QVariant min = Index.data(Model::MinRole), max = Index.data(Model::MaxRole);
            // A limit the model leaves out leaves that side open. For example, a MinRole of 0 with
            // no MaxRole gives the range 0 to INT_MAX.
            spin->setRange(min.isValid() ? min.toInt() : std::numeric_limits<int>::min(),
                           max.isValid() ? max.toInt() : std::numeric_limits<int>::max());
            spin->setFrame(false);
            return spin;
        }
        case TParamsEditor::DropDown: {
            auto *combo = new QComboBox(Parent);
            combo->addItems({QStringLiteral("Internal"), QStringLiteral("Caption")});
            return combo;
        }
        default:
            return QStyledItemDelegate::createEditor(Parent, Option, Index);
        }
    }

    // Spin boxes read the edit value as a string and convert it, so text that is not a number
    // gives 0. A combo selects the entry with the same text, if it has one.
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        if (auto *spin = qobject_cast<QSpinBox *>(Editor))
            spin->setValue(Index.data(Qt::EditRole).toString().toInt());
        else if (auto *combo = qobject_cast<QComboBox *>(Editor))
            combo->setCurrentText(Index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(Editor, Index);
    }

    // The model gets a string from both editors, the same form that setEditorData reads back.
    void setModelData(QWidget *Editor, QAbstractItemModel *M,
                      const QModelIndex &Index) const override
    {
        if (auto *spin = qobject_cast<QSpinBox *>(Editor)) {
            // Commits any text still being typed, so that value() includes it rather than the
            // previous value.
            spin->interpretText();
            M->setData(Index, QString::number(spin->value()));
        } else if (auto *combo = qobject_cast<QComboBox *>(Editor)) {
            M->setData(Index, combo->currentText());
        } else {
            QStyledItemDelegate::setModelData(Editor, M, Index);
        }
    }

    // Paints the cell without selection or focus, then adds a check indicator where the model
    // gives CheckedRole. Last it draws lines along the top and bottom of each cell in the current
    // row.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override
    {
        QStyleOptionViewItem opt = Option;
        // The selection is never drawn; the current row is framed instead.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(Painter, opt, Index);
        const QWidget *w = Option.widget;
        // Uses the view's style if the option carries a widget, otherwise the application style.
        QStyle *style = w ? w->style() : QApplication::style();
        const QVariant checked = Index.data(Model::CheckedRole);
        if (checked.isValid()) {
            QStyleOptionButton box;
            // The indicator is centred in the cell and nudged by one pixel. For example, a side of
            // 13 and a cell centre at x 50 put its left edge at 50 - 6 + 1 = 45.
            const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
            box.rect = QRect(Option.rect.center().x() - side / 2 + 1,
                             Option.rect.center().y() - side / 2 + 1, side, side);
            box.state =
                QStyle::State_Enabled | (checked.toBool() ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, Painter, w);
        }
        if (Index.data(Model::CurrentRowRole).toBool()) {
            // Save and restore keep the frame's pen from carrying over into later painting.
            Painter->save();
            Painter->setPen(QColor(0xFF, 0xB9, 0xFF));
            Painter->drawLine(Option.rect.topLeft(), Option.rect.topRight());
            Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
            Painter->restore();
        }
    }
};

} // namespace

TOptConnectionsPage::TOptConnectionsPage(TOptionBindings &Options, QWidget *Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsOptConnections"));
    auto *layout = new QVBoxLayout(this);

    VCT = new QTableView(this);
    VCT->setObjectName(QStringLiteral("VCT"));
    VCT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VCT->setSelectionMode(QAbstractItemView::SingleSelection);
    VCT->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
    VCT->verticalHeader()->hide();
    // Rows are one font height plus 8 pixels, so a 16-pixel font gives rows 24 pixels high.
    VCT->verticalHeader()->setDefaultSectionSize(VCT->fontMetrics().height() + 8);
    VCT->horizontalHeader()->setSectionsMovable(true);
    VCT->horizontalHeader()->setHighlightSections(false);
    VCT->horizontalHeader()->setStretchLastSection(true);
    VCT->setWordWrap(false);
    // The delegate is parented to the view, so it is deleted along with the view.
    VCT->setItemDelegate(new TParamsDelegate(VCT));
    // Tab leaves the table for the next control; the arrows move inside it.
    VCT->setTabKeyNavigation(false);
    VCT->setAccessibleName(QStringLiteral("Connection parameters"));
    // The filter handles resizes, which refit the columns, and the Space key.
    VCT->installEventFilter(this);
    layout->addWidget(VCT, 1);

    auto *row = new QHBoxLayout;
    gbDefault = new QGroupBox(QStringLiteral("Default"), this);
    gbDefault->setObjectName(QStringLiteral("gbDefault"));
    auto *form = new QFormLayout(gbDefault);
    edSyncOffset = new QSpinBox(gbDefault);
    edSyncOffset->setObjectName(QStringLiteral("edSyncOffset"));
    // The range is set before Bind, so any value Bind puts in the box is not clipped to the
    // default range of 0 to 99 that QSpinBox starts with.
    edSyncOffset->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    Options.Bind(edSyncOffset);
    edSyncOffset->setToolTip(QStringLiteral("How many frames will be skipped when play starts"));
    form->addRow(QStringLiteral("Sync offset, frames"), edSyncOffset);
    edSyncSensitivity = new QSpinBox(gbDefault);
    edSyncSensitivity->setObjectName(QStringLiteral("edSyncSensitivity"));
    edSyncSensitivity->setRange(1, 10);
    Options.Bind(edSyncSensitivity);
    edSyncSensitivity->setToolTip(
        QStringLiteral("How many frames will be played before skip frames when play starts.\n"
                       "This frames are used to determine start of play event."));
    form->addRow(QStringLiteral("Sensitivity, frames"), edSyncSensitivity);
    row->addWidget(gbDefault);
    row->addStretch(1);
    buVCT_DelCmd = new QPushButton(QStringLiteral("Delete"), this);
    buVCT_DelCmd->setObjectName(QStringLiteral("buVCT_DelCmd"));
    row->addWidget(buVCT_DelCmd, 0, Qt::AlignTop);
    layout->addLayout(row);

    edDVCustomInfo = new QLabel(this);
    edDVCustomInfo->setObjectName(QStringLiteral("edDVCustomInfo"));
    edDVCustomInfo->setFrameShape(QFrame::Panel);
    edDVCustomInfo->setFrameShadow(QFrame::Sunken);
    edDVCustomInfo->setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy keeps a long info text from widening the page.
    edDVCustomInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(edDVCustomInfo);

    // After deleting, the model is refreshed at once. The view's current cell then moves to the
    // row the table now reports as selected, in the pcConnection column. Setting it also passes
    // through currentRowChanged back into Table.Select.
    connect(buVCT_DelCmd, &QPushButton::clicked, this, [this] {
        if (!FModel)
            return;
        FModel->Parameters().DeleteSelectedRow();
        FModel->RefreshNow();
        if (auto sel = FModel->Parameters().Table.Selected())
            VCT->setCurrentIndex(FModel->index(int(*sel), pcConnection));
    });
    // A press and a release on the same cell toggle its check mark.
    connect(VCT, &QTableView::pressed, this, [this](const QModelIndex &Index) {
        if (FModel)
            FModel->Parameters().MouseDown(size_t(Index.row()), Index.column());
    });
    connect(VCT, &QTableView::clicked, this, [this](const QModelIndex &Index) {
        if (!FModel)
            return;
        FModel->Parameters().MouseUp(size_t(Index.row()), Index.column());
        // Only the click refreshes the model; the press merely records where the mouse went down.
        FModel->Refresh();
    });
}

// Clearing the view's model first means the table never refers to the model while FModel is
// destroyed.
TOptConnectionsPage::~TOptConnectionsPage()
{
    Unbind();
}

// Any earlier binding is dropped before the new model is made. FUserSized is reset, so a new
// binding starts out fitted again.
void TOptConnectionsPage::Bind(TConnectionParameters &Params,
                               std::function<std::optional<std::string>()> SelectedName)
{
    Unbind();
    FModel = std::make_unique<TConnectionParamsModel>(Params, std::move(SelectedName));
    VCT->setModel(FModel.get());
    QHeaderView *header = VCT->horizontalHeader();
    header->setMinimumSectionSize(20);
    // The user cannot drag the pcConnection column, but FitColumns can still size it through
    // resizeSection.
    header->setSectionResizeMode(pcConnection, QHeaderView::Fixed);
    FUserSized = false;
    FitColumns();
    // sectionResized also fires for FitColumns's own resizes. FFitting tells those apart, so only
    // a user's drag stops the automatic fitting.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!FFitting)
            FUserSized = true;
    });
    // Keeps the parameters' selected row in step with the view's current row. An invalid index, as
    // when the model goes away, is ignored.
    connect(VCT->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &Current) {
                if (FModel && Current.isValid())
                    FModel->Parameters().Table.Select(size_t(Current.row()));
            });
}

void TOptConnectionsPage::Unbind()
{
    if (!FModel)
        return;
    VCT->setModel(nullptr);
    FModel.reset();
}

// Fills a header style option with the model's caption, measures the text on one line and lets the
// style add the section's margins. A header with no model measures an empty caption.
int HeaderCaptionWidth(const QHeaderView &Header, int Section)
{
    QStyleOptionHeader opt;
    opt.initFrom(&Header);
    opt.section = Section;
    opt.text =
        Header.model() ? Header.model()->headerData(Section, Qt::Horizontal).toString() : QString();
    const QSize text = Header.fontMetrics().size(0, opt.text);
    return Header.style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, text, &Header).width();
}

void TOptConnectionsPage::FitColumns()
{
    if (!FModel || FUserSized)
        return;
    QHeaderView *header = VCT->horizontalHeader();
    // least holds each column's caption width, the floor a column may not go below once the table
    // is too narrow.
    std::array<int, pcCount> least{}, width{};
    for (int c = 0; c < pcCount; ++c)
        least[size_t(c)] = HeaderCaptionWidth(*header, c);
    // A column is as wide as its design width, or its caption where a larger font needs more
    // (the last one stretches anyway).
    std::array<int, pcCount> want{};
    for (int c = 0; c < pcCount; ++c)
        want[size_t(c)] = c == pcCount - 1 ? ParamsColumns[c].Width
                                           : std::max(ParamsColumns[c].Width, least[size_t(c)]);
    // The columns held at their captions give up nothing; the rest share what is left in
    // proportion to those widths.
    const int available = VCT->viewport()->width();
    std::array<bool, pcCount> held{};
    // This loop repeats while any column is newly held, and held columns only ever accumulate.
    // Take three columns that want 100 each, with floors 80, 20 and 20, in a width of 200. Pass
    // one scales by 200/300, giving 66 each; the first is below 80, so it is held. Pass two shares
    // 200 - 80 = 120 over 200, a scale of 0.6, giving 60 and 60. Nothing new is held, so the
    // widths are 80, 60 and 60.
    for (bool changed = true; changed;) {
        changed = false;
        int heldWidth = 0, flexible = 0;
        for (int c = 0; c < pcCount; ++c) {
            if (held[size_t(c)])
                heldWidth += least[size_t(c)];
            else
                flexible += want[size_t(c)];
        }
        // The scale is capped at 1, so columns never grow past what they want. If the held
        // captions already fill the width, the remainder clamps to 0. If every column is held, the
        // scale is 1.
        const double scale =
            flexible > 0 ? std::min(1.0, double(std::max(0, available - heldWidth)) / flexible)
                         : 1.0;
        for (int c = 0; c < pcCount; ++c) {
            if (held[size_t(c)])
                continue;
            // Truncation can leave a few pixels unused, which the stretched last section takes up.
            width[size_t(c)] = int(want[size_t(c)] * scale);
            // Columns are held only while shrinking; at a scale of 1 every column gets its full
            // wanted width.
            if (width[size_t(c)] < least[size_t(c)] && scale < 1.0) {
                held[size_t(c)] = true;
                changed = true;
            }
        }
    }
    // The flag marks these resizes as the page's own for the sectionResized handler.
    FFitting = true;
    for (int c = 0; c < pcCount; ++c)
        header->resizeSection(c, held[size_t(c)] ? least[size_t(c)] : width[size_t(c)]);
    FFitting = false;
}

bool TOptConnectionsPage::eventFilter(QObject *Watched, QEvent *Event)
{
    // Resizes are not consumed, so the table still processes them after the refit.
    if (Watched == VCT && Event->type() == QEvent::Resize)
        FitColumns();
    // Space toggles on the selected row, by the focused column.
    if (Watched == VCT && Event->type() == QEvent::KeyPress && FModel &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
        const QModelIndex current = VCT->currentIndex();
        // Passes -1 when there is no current cell. Returning true then keeps the table from
        // handling Space itself.
        FModel->Parameters().SpaceKey(current.isValid() ? current.column() : -1);
        FModel->Refresh();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

} // namespace orvane
