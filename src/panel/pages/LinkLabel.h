// A static text that acts as a link: underlined, a hand cursor, a click runs OnClick. The
// keyboard reaches it too: Tab stops at it (with a focus frame) and Space or Enter clicks it.
#pragma once

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <functional>

namespace orvane {

class TLinkLabel : public QLabel {
public:
    TLinkLabel(const QString &Name, const QString &Caption, QWidget *Parent = nullptr)
        : QLabel(Caption, Parent)
    {
        setObjectName(Name);
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleDescription(QStringLiteral("Link"));
    }
    std::function<void()> OnClick;

protected:
    // Taken, so that the release comes back to the link.
    void mousePressEvent(QMouseEvent *Event) override
    {
        if (Event->button() == Qt::LeftButton)
            Event->accept();
        else
            QLabel::mousePressEvent(Event);
    }
    void keyPressEvent(QKeyEvent *Event) override
    {
        const int key = Event->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && OnClick) {
            OnClick();
            return;
        }
        QLabel::keyPressEvent(Event);
    }
    void paintEvent(QPaintEvent *Event) override
    {
        QLabel::paintEvent(Event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.state |= QStyle::State_KeyboardFocusChange;
        frame.backgroundColor = palette().color(backgroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        QLabel::mouseReleaseEvent(Event);
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) &&
            OnClick)
            OnClick();
    }
};

} // namespace orvane
