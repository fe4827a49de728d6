/*
 * Builds TButtonTabs from a QStackedWidget of pages under a flow layout of checkable tool buttons
 * in an exclusive QButtonGroup, each button's group id being its page's index. A click sets the
 * stack's index, and the stack's currentChanged checks the matching button and re-emits, so the
 * buttons and the pages stay in step whichever side changes. TFlowLayout wraps the buttons into
 * rows and reports the height needed for a width. Every page button carries the same style sheet,
 * set on the button itself.
 */
#include "panel/ButtonTabs.h"

#include "panel/FocusOrder.h"

#include <QButtonGroup>
#include <QLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The focused button's thicker border takes its pixel back from the padding, so nothing moves;
// it is the highlight's colour, or the text's on a button that is already highlighted.
const QString &PageButtonSheet()
{
    // Padding plus border is 4px by 9px in both states (3+1 and 8+1, 2+2 and 7+2), so focus
    // changes no size; the palette() colours are resolved when the sheet is applied.
    static const QString sheet = QStringLiteral(
        "QToolButton[pageButton=\"true\"] { padding: 3px 8px; border: 1px solid palette(mid);"
        " border-radius: 3px; background: palette(button); }"
        "QToolButton[pageButton=\"true\"]:hover { background: palette(light); }"
        "QToolButton[pageButton=\"true\"]:checked { background: palette(highlight);"
        " color: palette(highlighted-text); border-color: palette(highlight); }"
        "QToolButton[pageButton=\"true\"]:focus { padding: 2px 7px; border-width: 2px;"
        " border-color: palette(highlight); }"
        "QToolButton[pageButton=\"true\"]:checked:focus { border-color: palette(window-text); }");
    return sheet;
}

// Lays its items out left to right, starting a new row when the next one does not fit.
class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(int Spacing) : FSpacing(Spacing) { setContentsMargins(0, 0, 0, 0); }
    ~TFlowLayout() override
    {
        // Deletes the layout items it holds; the widgets stay with their parent.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *Item) override { FItems.append(Item); }
    int count() const override { return int(FItems.size()); }
    // QList::value yields null for an index out of range.
    QLayoutItem *itemAt(int Index) const override { return FItems.value(Index); }
    QLayoutItem *takeAt(int Index) override
    {
        return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures only: with Apply false nothing is placed.
    int heightForWidth(int Width) const override { return Arrange(QRect(0, 0, Width, 0), false); }
    void setGeometry(const QRect &Rect) override
    {
        QLayout::setGeometry(Rect);
        Arrange(Rect, true);
    }
    QSize sizeHint() const override
    {
        // All items in one row: each width plus the spacing, the last included, by the tallest
        // height.
        QSize s;
        for (QLayoutItem *item : FItems)
            s = QSize(s.width() + item->sizeHint().width() + FSpacing,
                      std::max(s.height(), item->sizeHint().height()));
        return s;
    }
    QSize minimumSize() const override
    {
        // The widest and the tallest item, as when each sits in a row of its own.
        QSize s;
        for (QLayoutItem *item : FItems)
            s = s.expandedTo(item->minimumSize());
        return s;
    }

private:
    int Arrange(const QRect &Rect, bool Apply) const
    {
        int x = Rect.x(), y = Rect.y(), rowHeight = 0;
        for (QLayoutItem *item : FItems) {
            const QSize hint = item->sizeHint();
            // x > Rect.x() keeps the first item of a row there even when it is wider than Rect;
            // right() + 1 is the edge past the last pixel. Example: width 100 at x 0, hints 60 and
            // 50 wide, spacing 2: the second would end at 112, so it starts a new row at y = 0 +
            // height + 2.
            if (x > Rect.x() && x + hint.width() > Rect.right() + 1) {
                x = Rect.x();
                y += rowHeight + FSpacing;
                rowHeight = 0;
            }
            if (Apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + FSpacing;
            rowHeight = std::max(rowHeight, hint.height());
        }
        // The height used, from Rect's top to the bottom of the last row.
        return y + rowHeight - Rect.y();
    }

    QList<QLayoutItem *> FItems;
    int FSpacing;
};

} // namespace

TButtonTabs::TButtonTabs(QWidget *Parent)
    : QWidget(Parent), FButtons(new TFlowLayout(2)), FGroup(new QButtonGroup(this)),
      FPages(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(FButtons);
    FPages->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(FPages, 1);
    FGroup->setExclusive(true);
    KeepTabStopOnChecked(FGroup);
    // Group ids are page indexes, so a click selects its own page.
    connect(FGroup, &QButtonGroup::idClicked, this, &TButtonTabs::setCurrentIndex);
    connect(FPages, &QStackedWidget::currentChanged, this, [this](int Index) {
        // This also checks the right button when the page changes through setCurrentIndex or
        // setCurrentWidget.
        if (QAbstractButton *b = FGroup->button(Index))
            b->setChecked(true);
        emit currentChanged(Index);
    });
}

int TButtonTabs::addTab(QWidget *Page, const QString &Caption)
{
    const int index = FPages->addWidget(Page);
    auto *button = new QToolButton(this);
    button->setObjectName(Page->objectName() + QStringLiteral("Tab"));
    button->setText(Caption);
    button->setCheckable(true);
    MakePageButton(button);
    // Only the page made current by this add gets a checked button, as the first page added to an
    // empty stack does.
    button->setChecked(index == FPages->currentIndex());
    // The row is one stop of Tab, at the tab shown.
    if (!button->isChecked())
        button->setFocusPolicy(Qt::NoFocus);
    // addTab only appends, so the id equals the page's index.
    FGroup->addButton(button, index);
    FButtons->addWidget(button);
    return index;
}

int TButtonTabs::count() const
{
    return FPages->count();
}

int TButtonTabs::currentIndex() const
{
    return FPages->currentIndex();
}

QWidget *TButtonTabs::currentWidget() const
{
    return FPages->currentWidget();
}

QWidget *TButtonTabs::widget(int Index) const
{
    return FPages->widget(Index);
}

int TButtonTabs::indexOf(QWidget *Page) const
{
    return FPages->indexOf(Page);
}

QString TButtonTabs::tabText(int Index) const
{
    QAbstractButton *b = FGroup->button(Index);
    return b ? b->text() : QString();
}

QAbstractButton *TButtonTabs::tabButton(int Index) const
{
    return FGroup->button(Index);
}

int TButtonTabs::FurtherRowsHeight(int Width) const
{
    // Example: two rows of 24px buttons with spacing 2 are 50 high and one row's minimum is 24,
    // giving 26; never below zero.
    return std::max(0, FButtons->heightForWidth(Width) - FButtons->minimumSize().height());
}

void TButtonTabs::setCurrentIndex(int Index)
{
    FPages->setCurrentIndex(Index);
}

void TButtonTabs::setCurrentWidget(QWidget *Page)
{
    FPages->setCurrentWidget(Page);
}

void MakePageButton(QToolButton *Button)
{
    Button->setProperty("pageButton", true);
    Button->setStyleSheet(PageButtonSheet());
}

void ReapplyStyleSheets(QWidget *Top)
{
    // Setting a sheet again makes Qt polish the widget anew, resolving palette() against the
    // current palette.
    for (QWidget *w : Top->findChildren<QWidget *>())
        if (!w->styleSheet().isEmpty())
            w->setStyleSheet(w->styleSheet());
}

} // namespace orvane
