// The monitor's window: the picture the deck shows, scaled to the window at its display aspect,
// with the deck's name and the frame's timecode beneath it; a plain sentence when the deck shows
// nothing.
//
// The watch reports on its own thread; the newest report waits in one slot and the window takes
// it on its own thread with one queued call, so a window that paints slower than frames come
// skips frames instead of queueing them.
#pragma once

#include "monitor/deck_watch.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <mutex>

namespace orvane::monitor {

class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    // DeckName is shown; Folder and Id name the published frame (DeckWatch).
    MonitorWindow(QString DeckName, std::string Folder, std::string Id, QWidget *Parent = nullptr);
    ~MonitorWindow() override;

    // Starts following the deck; false, with the reason shown in the window, when it cannot.
    bool Start();

    // What the window shows, as a person reads it.
    const QImage &Picture() const { return picture_; }
    QString TimecodeText() const { return timecode_; }
    QString DeckName() const { return deckName_; }
    // Empty while a picture is shown; else the sentence that says the deck shows nothing.
    QString NothingText() const { return nothing_; }
    // Pictures shown since the start.
    quint64 PicturesShown() const { return shown_; }
    // Where the picture is painted in the window.
    QRect PictureRect() const;

signals:
    // After each change of what the window shows.
    void Updated();

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void Take();
    void Show(DeckView View);
    int InfoHeight() const;

    const QString deckName_;
    const QString framePath_;
    QImage picture_;
    int displayWidth_ = 0;
    QString timecode_;
    QString nothing_;
    quint64 shown_ = 0;

    std::mutex m_;
    std::unique_ptr<DeckView> waiting_;
    bool posted_ = false;

    // Last: its thread reports into the members above and is joined first.
    std::unique_ptr<DeckWatch> watch_;
};

} // namespace orvane::monitor
