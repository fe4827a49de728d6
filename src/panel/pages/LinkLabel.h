// A static text that acts as a link: underlined, a hand cursor, a click runs OnClick.
#pragma once

#include <QLabel>
#include <QMouseEvent>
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
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        QLabel::mouseReleaseEvent(Event);
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) &&
            OnClick)
            OnClick();
    }
};

} // namespace orvane
