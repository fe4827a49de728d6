#include "panel/FocusOrder.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QList>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace orvane {

namespace {

class TReadingOrder {
public:
    QList<QWidget *> Controls;

    void Visit(QWidget *W, bool Root = false)
    {
        if (!W || (W->isWindow() && !Root) || FSeen.contains(W))
            return;
        FSeen.insert(W);
        if (W->focusPolicy() & Qt::TabFocus)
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

void SetReadingTabOrder(QWidget *Root)
{
    TReadingOrder order;
    order.Visit(Root, true);
    for (qsizetype i = 1; i < order.Controls.size(); ++i)
        QWidget::setTabOrder(order.Controls[i - 1], order.Controls[i]);
}

} // namespace orvane
