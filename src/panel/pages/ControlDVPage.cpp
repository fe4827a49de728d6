#include "panel/pages/ControlDVPage.h"

#include "capture/DVTransport.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Glyphs are drawn rather than loaded, so they follow the palette and stay sharp at any scale.
// Each is built from a few marks on a 32 x 14 grid.
enum class Mark { Left, Right, LeftHollow, RightHollow, Bar, Square, Dot };

struct Glyph {
    std::initializer_list<Mark> Marks;
};

// By Tag: 3 triangles = fastest play, 1 hollow = slowest play, bar + triangle = step,
// bar + 2 triangles = wind to the end, circle = record.
const Glyph &GlyphOf(int Tag)
{
    static const Glyph glyphs[] = {
        {{}},
        {{Mark::Left, Mark::Left, Mark::Left}},    // fastest reverse play
        {{Mark::Right}},                           // play
        {{Mark::Bar, Mark::Bar}},                  // freeze
        {{Mark::Right, Mark::Right, Mark::Right}}, // fastest forward play
        {{Mark::LeftHollow}},                      // slowest reverse play
        {{Mark::Bar, Mark::Left}},                 // step back
        {{Mark::Right, Mark::Bar}},                // step forward
        {{Mark::RightHollow}},                     // slowest forward play
        {{Mark::Bar, Mark::Left, Mark::Left}},     // rewind
        {{Mark::Square}},                          // stop
        {{Mark::Right, Mark::Right, Mark::Bar}},   // fast forward
        {{Mark::Dot, Mark::Bar, Mark::Bar}},       // record pause
        {{Mark::Dot}},                             // record
    };
    return glyphs[Tag];
}

QIcon GlyphIcon(int Tag, const QColor &Ink)
{
    const qreal scale = 2; // drawn at twice the size for high-density screens
    QPixmap pix(QSize(32, 14) * scale);
    pix.setDevicePixelRatio(scale);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const Glyph &g = GlyphOf(Tag);
    auto width = [](Mark m) {
        switch (m) {
        case Mark::Bar:
            return 4.0;
        case Mark::Square:
            return 10.0;
        case Mark::Dot:
            return 11.0;
        default:
            return 8.0;
        }
    };
    qreal total = -1;
    for (Mark m : g.Marks)
        total += width(m) + 1;
    qreal x = (32 - total) / 2;
    for (Mark m : g.Marks) {
        const qreal w = width(m);
        QPainterPath path;
        switch (m) {
        case Mark::Left:
        case Mark::LeftHollow:
            path.moveTo(x + w, 2);
            path.lineTo(x, 7);
            path.lineTo(x + w, 12);
            path.closeSubpath();
            break;
        case Mark::Right:
        case Mark::RightHollow:
            path.moveTo(x, 2);
            path.lineTo(x + w, 7);
            path.lineTo(x, 12);
            path.closeSubpath();
            break;
        case Mark::Bar:
            path.addRect(x + 0.5, 2, w - 1.5, 10);
            break;
        case Mark::Square:
            path.addRect(x, 2, w, 10);
            break;
        case Mark::Dot:
            path.addEllipse(QRectF(x, 1.5, w, w));
            break;
        }
        if (m == Mark::LeftHollow || m == Mark::RightHollow) {
            p.setPen(QPen(Ink, 1.2));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(m == Mark::Dot ? QColor(204, 0, 0) : Ink);
        }
        p.drawPath(path);
        x += w + 1;
    }
    return QIcon(pix);
}

} // namespace

TControlDVPage::TControlDVPage(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsControlDV"));
    auto *rows = new QVBoxLayout(this);
    rows->setSpacing(4);
    const QColor ink = palette().color(QPalette::ButtonText);
    // Rows by Tag: 1-4, 5-8, 9-11 and 12-13, the last two centred.
    const int rowEnds[] = {4, 8, 11, 13};
    size_t next = 0;
    QWidget *previous = nullptr;
    for (int end : rowEnds) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addStretch(1);
        for (; next < DVTransportTable.size() && DVTransportTable[next].Tag <= end; ++next) {
            const TDVTransportRow &r = DVTransportTable[next];
            auto *b = new QToolButton(this);
            b->setObjectName(QString::fromLatin1(r.Button));
            b->setProperty("Tag", r.Tag);
            b->setFixedSize(ButtonWidth, ButtonHeight);
            b->setIcon(GlyphIcon(r.Tag, ink));
            b->setIconSize(QSize(32, 14));
            b->setFocusPolicy(Qt::StrongFocus);
            // No caption and no hint; a screen reader still gets the command's name.
            b->setAccessibleName(QString::fromLatin1(r.CommandItem));
            const int tag = r.Tag;
            connect(b, &QToolButton::clicked, this, [this, tag] {
                if (OnDVCmdClick)
                    OnDVCmdClick(tag);
            });
            if (previous)
                setTabOrder(previous, b);
            previous = b;
            FButtons[size_t(r.Tag - 1)] = b;
            row->addWidget(b);
        }
        row->addStretch(1);
        rows->addLayout(row);
    }
    rows->addStretch(1);
}

QToolButton *TControlDVPage::DVButton(int Tag) const
{
    return Tag >= 1 && Tag <= int(FButtons.size()) ? FButtons[size_t(Tag - 1)] : nullptr;
}

} // namespace orvane
