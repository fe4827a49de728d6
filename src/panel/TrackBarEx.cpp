/*
 * Extends the slider with drag signals kept by one flag, and turns Up, Down, Page Up and Page Down
 * around on a horizontal bar; the flag is set by a left press and cleared by a left release.
 */
#include "panel/TrackBarEx.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvane {

TTrackBarEx::TTrackBarEx(QWidget *Parent) : QSlider(Qt::Horizontal, Parent) {}

void TTrackBarEx::mousePressEvent(QMouseEvent *Event)
{
    QSlider::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        FChanging = true;
    // Fires for any button, though only a left press starts the drag that OnChanging and
    // OnEndOfChange follow.
    emit OnBegOfChange();
}

void TTrackBarEx::mouseMoveEvent(QMouseEvent *Event)
{
    QSlider::mouseMoveEvent(Event);
    if (FChanging)
        emit OnChanging();
}

void TTrackBarEx::mouseReleaseEvent(QMouseEvent *Event)
{
    QSlider::mouseReleaseEvent(Event);
    if (!FChanging)
        return;
    // A release of another button during the drag still fires OnEndOfChange but leaves the drag
    // going.
    if (Event->button() == Qt::LeftButton)
        FChanging = false;
    emit OnEndOfChange();
}

void TTrackBarEx::keyPressEvent(QKeyEvent *Event)
{
    // Qt moves a horizontal bar up with Up and Page Up; this bar moves down with them.
    SliderAction action = SliderNoAction;
    // With any modifier held, or on a vertical bar, every key goes to the slider unchanged.
    if (orientation() == Qt::Horizontal && Event->modifiers() == Qt::NoModifier) {
        switch (Event->key()) {
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        default:
            break;
        }
    }
    if (action == SliderNoAction) {
        QSlider::keyPressEvent(Event);
        return;
    }
    triggerAction(action);
    // Accepted, so the key does not travel on to the bar's parents.
    Event->accept();
}

} // namespace orvane
