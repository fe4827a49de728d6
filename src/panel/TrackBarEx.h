// A track bar that reports the start, the course and the end of a mouse drag. Keys move it as a
// horizontal track bar of the original desktop does: Left and Up, and Page Up, towards the
// minimum; Right and Down, and Page Down, towards the maximum; Home and End to the ends.
#pragma once

#include <QSlider>

namespace orvane {

class TTrackBarEx : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBarEx(QWidget *Parent = nullptr);

    bool Changing() const { return FChanging; }

signals:
    // Each fires after the bar's own handling of the mouse, so the value already follows it.
    void OnBegOfChange(); // any button pressed
    void OnChanging();    // the mouse moves during a left-button drag
    void OnEndOfChange(); // a button released during a left-button drag

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    bool FChanging = false;
};

} // namespace orvane
