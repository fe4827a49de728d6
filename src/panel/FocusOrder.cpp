#include "panel/FocusOrder.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QList>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace orvane {

namespace {

// A button of a row that is one stop of Tab: only the stop takes Tab now, yet each has its
// place for when it becomes the stop.
bool IsGroupButton(const QWidget *W)
{
    const auto *b = qobject_cast<const QAbstractButton *>(W);
    return b && b->group();
}

class TReadingOrder {
public:
    QList<QWidget *> Controls;

    void Visit(QWidget *W, bool Root = false)
    {
        if (!W || (W->isWindow() && !Root) || FSeen.contains(W))
            return;
        FSeen.insert(W);
        if ((W->focusPolicy() & Qt::TabFocus) || IsGroupButton(W))
            Controls.append(W);
        // A control's inner parts (a spin box's edit, a list's scroll bars) are its own
        // business; only the containers the window is built of are entered.
        if (!W->layout())
            return;
        VisitLayout(W->layout());
        for (QObject *child : W->children())
            if (child->isWidgetType())
                Visit(static_cast<QWidget *>(child));
    }

private:
    void VisitItem(QLayoutItem *Item)
    {
        if (QWidget *w = Item->widget())
            Visit(w);
        else if (QLayout *l = Item->layout())
            VisitLayout(l);
    }

    void VisitLayout(QLayout *Layout)
    {
        struct Placed {
            int Row, Column;
            QLayoutItem *Item;
        };
        QList<Placed> items;
        for (int i = 0; i < Layout->count(); ++i) {
            QLayoutItem *item = Layout->itemAt(i);
            Placed p{0, i, item};
            if (auto *grid = qobject_cast<QGridLayout *>(Layout)) {
                int rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &p.Row, &p.Column, &rowSpan, &columnSpan);
            } else if (auto *form = qobject_cast<QFormLayout *>(Layout)) {
                QFormLayout::ItemRole role{};
                form->getItemPosition(i, &p.Row, &role);
                p.Column = int(role);
            } else if (auto *box = qobject_cast<QBoxLayout *>(Layout)) {
                const QBoxLayout::Direction d = box->direction();
                if (d == QBoxLayout::RightToLeft || d == QBoxLayout::BottomToTop)
                    p.Column = -i;
            }
            items.append(p);
        }
        std::stable_sort(items.begin(), items.end(), [](const Placed &A, const Placed &B) {
            return A.Row != B.Row ? A.Row < B.Row : A.Column < B.Column;
        });
        for (const Placed &p : items)
            VisitItem(p.Item);
    }

    QSet<QWidget *> FSeen;
};

} // namespace

void KeepTabStopOnChecked(QButtonGroup *Group)
{
    const auto follow = [Group] {
        const QList<QAbstractButton *> buttons = Group->buttons();
        // The focus in the row goes with the choice (and Qt moves the stop with the focus).
        if (std::any_of(buttons.begin(), buttons.end(),
                        [](QAbstractButton *B) { return B->hasFocus(); })) {
            if (QAbstractButton *checked = Group->checkedButton(); checked && !checked->hasFocus())
                checked->setFocus(Qt::OtherFocusReason);
            return;
        }
        for (QAbstractButton *b : buttons)
            b->setFocusPolicy(b->isChecked() ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                             : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
    };
    QObject::connect(Group, &QButtonGroup::buttonToggled, Group,
                     [follow](QAbstractButton *, bool Checked) {
                         if (Checked)
                             follow();
                     });
    follow();
}

void SetReadingTabOrder(QWidget *Root)
{
    TReadingOrder order;
    order.Visit(Root, true);
    // Qt orders only controls that take the focus: the row's other buttons do so meanwhile.
    QList<Qt::FocusPolicy> policies;
    for (QWidget *w : order.Controls) {
        policies.append(w->focusPolicy());
        w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
    }
    for (qsizetype i = 1; i < order.Controls.size(); ++i)
        QWidget::setTabOrder(order.Controls[i - 1], order.Controls[i]);
    for (qsizetype i = 0; i < order.Controls.size(); ++i)
        order.Controls[i]->setFocusPolicy(policies[i]);
}

} // namespace orvane
