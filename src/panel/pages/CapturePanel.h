// The capture controls under the "AVI" and "DV" pages: "Save as", "Next", "Capture" (on its own
// panel), the hidden "Pause" that only the program presses, "Stop", the mode indicator, the
// file-name line with the dropped-frame field at its right end, and the DV timecode field.
// The file-name line and the DV timecode field serve playback as well.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvane {

class TCapturePanel : public QWidget {
public:
    explicit TCapturePanel(QWidget *Parent = nullptr);

    // "Capture" and "Pause" form a group that may also be all up: 0 none, 1 Capture, 2 Pause.
    void SetCaptureButtonDown(int Which);

    QPushButton *buCaptureSavePrepare;
    QPushButton *buCapturePrepare;
    QWidget *paCapturePlay;
    QToolButton *buCapturePlay;
    QToolButton *buCapturePause;
    QToolButton *buCaptureStop;
    QLabel *laMode;
    QLineEdit *edPlayFileName;
    QLabel *laCapDrop;
};

} // namespace orvane
