/*
 * Shows the newest frame a DeckWatch reports, with the deck's name and timecode in a strip beneath
 * it. The watch's callback runs on the watch thread: it stores the view in waiting_ under m_ and
 * queues Take only when none is pending (posted_). Take runs on the window's thread, takes
 * whatever view is newest and passes it to Show. Show turns the view into the members that
 * paintEvent and the accessors read. The destructor resets watch_ first, so no report arrives
 * while the rest of the window is being destroyed.
 */
#include "monitor/monitor_window.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>

namespace orvane::monitor {

MonitorWindow::MonitorWindow(QString DeckName, std::string Folder, std::string Id, QWidget *Parent)
    : QWidget(Parent), deckName_(std::move(DeckName)),
      framePath_(QString::fromStdString(Folder + "/" + Id + ".dv"))
{
    setObjectName("fmMonitor");
    setWindowTitle(tr("%1 - Orvane monitor").arg(deckName_));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
    // The window starts with a 768 x 576 picture area plus the info strip.
    resize(768, 576 + InfoHeight());
    nothing_ = tr("%1 shows nothing.").arg(deckName_);
    watch_ = std::make_unique<DeckWatch>(std::move(Folder), std::move(Id), [this](DeckView View) {
        std::lock_guard<std::mutex> l(m_);
        waiting_ = std::make_unique<DeckView>(std::move(View));
        // posted_ stays true until Take clears it, so a burst of reports makes one queued call,
        // and only the last view of the burst is shown.
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(this, &MonitorWindow::Take, Qt::QueuedConnection);
        }
    });
}

MonitorWindow::~MonitorWindow()
{
    // Resetting here joins the watch thread before m_ or waiting_, which its callback writes, can
    // go.
    watch_.reset();
}

bool MonitorWindow::Start()
{
    std::string error;
    if (watch_->Start(error))
        return true;
    nothing_ =
        tr("%1: the monitor cannot follow it (%2).").arg(deckName_, QString::fromStdString(error));
    update();
    emit Updated();
    return false;
}

void MonitorWindow::Take()
{
    std::unique_ptr<DeckView> view;
    {
        std::lock_guard<std::mutex> l(m_);
        view = std::move(waiting_);
        // posted_ is cleared under the same lock, so a report arriving after this point queues a
        // new call.
        posted_ = false;
    }
    if (view)
        Show(std::move(*view));
}

void MonitorWindow::Show(DeckView View)
{
    if (View.picture) {
        // The image paints from the decoded pixels themselves; the last reference frees them.
        auto *keep = new std::shared_ptr<const media::DvPicture>(View.picture);
        const media::DvPicture &p = *View.picture;
        // The stride is width x 4 bytes: the pixels are read as 32-bit RGB rows. The cleanup
        // function deletes the heap copy of the shared pointer when the image's data is released.
        picture_ = QImage(
            reinterpret_cast<const uchar *>(p.pixels.data()), p.width, p.height, p.width * 4,
            QImage::Format_RGB32,
            [](void *Keep) { delete static_cast<std::shared_ptr<const media::DvPicture> *>(Keep); },
            keep);
        // The display width can differ from the stored width; PictureRect uses it for the aspect
        // ratio.
        displayWidth_ = p.displayWidth;
        timecode_ = View.hasTimecode ? QString::fromStdString(dv::TimecodeText(View.timecode))
                                     : tr("no timecode");
        nothing_.clear();
        ++shown_;
    } else {
        picture_ = QImage();
        timecode_.clear();
        nothing_ =
            View.problem.empty()
                ? tr("%1 shows nothing: no frame has been shown on it since the control "
                     "panel started.\n\nPlay a DV file or the deck's tape in the control "
                     "panel to see it here (%2 does not exist).")
                      .arg(deckName_, framePath_)
                : tr("%1 shows nothing: %2.").arg(deckName_, QString::fromStdString(View.problem));
    }
    update();
    emit Updated();
}

int MonitorWindow::InfoHeight() const
{
    return fontMetrics().height() * 2;
}

QRect MonitorWindow::PictureRect() const
{
    if (picture_.isNull())
        return {};
    // The area is kept at least one pixel high, so a window shorter than the info strip still has
    // a target to scale into.
    const QRect area(0, 0, width(), std::max(1, height() - InfoHeight()));
    // For example, a picture with display width 768 and height 576 in a 1000 x 500 area scales to
    // 666 x 500 and is centred.
    QSize size(displayWidth_ > 0 ? displayWidth_ : picture_.width(), picture_.height());
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

void MonitorWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect info(0, height() - InfoHeight(), width(), InfoHeight());
    p.setPen(Qt::white);
    if (!picture_.isNull()) {
        // A plain scale: a smooth one would cost more than the decode.
        p.drawImage(PictureRect(), picture_);
    } else {
        QFont big = font();
        // The sentence is drawn 1.4 times the normal size, inset 24 pixels, above the info strip.
        big.setPointSizeF(big.pointSizeF() * 1.4);
        p.setFont(big);
        p.drawText(rect().adjusted(24, 24, -24, -24 - InfoHeight()),
                   Qt::AlignCenter | Qt::TextWordWrap, nothing_);
        p.setFont(font());
    }
    p.fillRect(info, QColor(32, 32, 32));
    const QRect text = info.adjusted(12, 0, -12, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, deckName_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 1.3);
    p.setFont(mono);
    // Dashes appear only when no picture is shown, because Show sets "no timecode" for a picture
    // that has none.
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter,
               timecode_.isEmpty() ? QStringLiteral("--:--:--:--") : timecode_);
}

} // namespace orvane::monitor
