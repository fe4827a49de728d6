// The "AVI file" page: playback of the open DV AVI file. The widgets only; the window's play
// logic (TPlayControl) handles their events.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvane {

class TOptionBindings;

class TTrackBarEx;

class TControlAVIPage : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TControlAVIPage(TOptionBindings &Options, QWidget *Parent = nullptr);

    QPushButton *buOpenStartPlayFile;
    QPushButton *buStartPlayFile;
    QWidget *paPlayCtrls;
    QToolButton *buSeekFirst;
    QToolButton *buStepPriv;
    QToolButton *buPlay;
    QToolButton *buPause;
    QToolButton *buStepNext;
    QToolButton *buSeekLast;
    QToolButton *buChangePlayDir;
    QWidget *paTbSpeed; // the speed bar with its markers and their labels under it
    TTrackBarEx *tbSpeed;
    TTrackBarEx *TB;
    QCheckBox *ckStopWhenRelease;
    QCheckBox *ckRewindWhenStop;

protected:
    void changeEvent(QEvent *Event) override;
};

} // namespace orvane
