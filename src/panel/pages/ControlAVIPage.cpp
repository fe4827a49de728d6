/*
 * Builds the AVI playback page: open and reopen buttons, a row of transport tool buttons, a speed
 * bar with tick markers and labels, a position bar, and option boxes bound to stored options. Four
 * media glyphs (skip back, play, pause, skip forward) are recoloured with the button text colour.
 * GlyphButton tags these buttons with a dynamic property, and ShowGlyph redraws them from the
 * style's standard icon whenever changeEvent reports a palette or style change. The controls are
 * exposed as public members and the page attaches no handlers of its own.
 */
#include "panel/pages/ControlAVIPage.h"

#include "panel/HelpFiles.h"
#include "panel/OptionBindings.h"

#include "panel/PlayControl.h"
#include "panel/TrackBarEx.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The style draws its media glyphs in one dark grey whatever the palette; on a dark desktop
// they all but vanish. Such a glyph is drawn in the buttons' text colour instead, anew when the
// palette changes.
constexpr const char *InkedGlyphProperty = "orvaneInkedGlyph";

// Only these four are recoloured; the arrow and reload glyphs keep the style's own colours.
bool IsInkedGlyph(QStyle::StandardPixmap Glyph)
{
    return Glyph == QStyle::SP_MediaSkipBackward || Glyph == QStyle::SP_MediaPlay ||
           Glyph == QStyle::SP_MediaPause || Glyph == QStyle::SP_MediaSkipForward;
}

// Renders the glyph at Size and at twice Size (for example 22x22 and 44x44), so a high-density
// screen gets a sharp pixmap. SourceIn keeps each pixel's alpha and replaces its colour with Ink,
// so the shape survives and the grey becomes Ink.
QIcon InkedGlyph(const QIcon &Glyph, const QColor &Ink, const QSize &Size)
{
    QIcon inked;
    for (const QSize &size : {Size, Size * 2}) {
        QPixmap pixmap = Glyph.pixmap(size);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), Ink);
        painter.end();
        inked.addPixmap(pixmap);
    }
    return inked;
}

// Palette: the page's. Its buttons take the page's palette too, but the program's palette
// reaches the widgets in no set order, and the page may learn of it before they do.
void ShowGlyph(QToolButton *Button, const QPalette &Palette)
{
    // Buttons without the property return unchanged, so callers may pass any button.
    const QVariant glyph = Button->property(InkedGlyphProperty);
    if (!glyph.isValid())
        return;
    // Rebuilds from the current style's standard icon, never from the already inked icon, so a
    // style change is picked up too.
    const QIcon standard = Button->style()->standardIcon(QStyle::StandardPixmap(glyph.toInt()));
    Button->setIcon(InkedGlyph(standard, Palette.color(QPalette::Active, QPalette::ButtonText),
                               Button->iconSize()));
}

QToolButton *GlyphButton(QWidget *Parent, const char *Name, QStyle::StandardPixmap Glyph,
                         const QString &Hint, QLayout *Layout)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    // Every button starts with the style's icon; ShowGlyph then recolours only the tagged ones.
    b->setIcon(Parent->style()->standardIcon(Glyph));
    if (IsInkedGlyph(Glyph))
        b->setProperty(InkedGlyphProperty, int(Glyph));
    b->setIconSize(QSize(22, 22));
    ShowGlyph(b, Parent->palette());
    b->setToolTip(Hint);
    b->setAutoRaise(false);
    // With NoFocus, clicking a transport button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(40, 32);
    Layout->addWidget(b);
    return b;
}

} // namespace

TControlAVIPage::TControlAVIPage(TOptionBindings &Options, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsControlAVI"));
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    buOpenStartPlayFile = new QPushButton(QStringLiteral("Open"), this);
    buOpenStartPlayFile->setObjectName(QStringLiteral("buOpenStartPlayFile"));
    buStartPlayFile = new QPushButton(QStringLiteral("Reopen"), this);
    buStartPlayFile->setObjectName(QStringLiteral("buStartPlayFile"));
    fileRow->addWidget(buOpenStartPlayFile);
    fileRow->addWidget(buStartPlayFile);
    fileRow->addStretch(1);
    layout->addLayout(fileRow);

    paPlayCtrls = new QWidget(this);
    paPlayCtrls->setObjectName(QStringLiteral("paPlayCtrls"));
    auto *ctrls = new QVBoxLayout(paPlayCtrls);
    ctrls->setContentsMargins(0, 6, 0, 0);

    auto *buttons = new QHBoxLayout;
    buSeekFirst = GlyphButton(paPlayCtrls, "buSeekFirst", QStyle::SP_MediaSkipBackward,
                              QStringLiteral("First frame"), buttons);
    buStepPriv = GlyphButton(paPlayCtrls, "buStepPriv", QStyle::SP_ArrowLeft,
                             QStringLiteral("Previous frame"), buttons);
    buPlay =
        GlyphButton(paPlayCtrls, "buPlay", QStyle::SP_MediaPlay, QStringLiteral("Play"), buttons);
    buPause = GlyphButton(paPlayCtrls, "buPause", QStyle::SP_MediaPause, QStringLiteral("Pause"),
                          buttons);
    buStepNext = GlyphButton(paPlayCtrls, "buStepNext", QStyle::SP_ArrowRight,
                             QStringLiteral("Next frame"), buttons);
    buSeekLast = GlyphButton(paPlayCtrls, "buSeekLast", QStyle::SP_MediaSkipForward,
                             QStringLiteral("Last frame"), buttons);
    buChangePlayDir = GlyphButton(paPlayCtrls, "buChangePlayDir", QStyle::SP_BrowserReload,
                                  QStringLiteral("Reverse"), buttons);
    buttons->addStretch(1);
    ctrls->addLayout(buttons);

    auto *grid = new QGridLayout;
    auto *speedCaption = new QLabel(QStringLiteral("Speed"), paPlayCtrls);
    paTbSpeed = new QWidget(paPlayCtrls);
    paTbSpeed->setObjectName(QStringLiteral("paTbSpeed"));
    auto *speedLayout = new QVBoxLayout(paTbSpeed);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    tbSpeed = new TTrackBarEx(paTbSpeed);
    speedLayout->addWidget(tbSpeed, 0, Qt::AlignTop);
    tbSpeed->setObjectName(QStringLiteral("tbSpeed"));
    // One step and one tick for each speed value from SpeedMin to SpeedMax, starting at 0.
    tbSpeed->setRange(SpeedMin, SpeedMax);
    tbSpeed->setValue(0);
    tbSpeed->setPageStep(1);
    tbSpeed->setSingleStep(1);
    tbSpeed->setTickInterval(1);
    tbSpeed->setTickPosition(QSlider::TicksBelow);
    tbSpeed->setAccessibleName(QStringLiteral("Speed"));
    ckStopWhenRelease = new QCheckBox(paPlayCtrls);
    ckStopWhenRelease->setObjectName(QStringLiteral("ckStopWhenRelease"));
    ckStopWhenRelease->setToolTip(QStringLiteral("Stop when release mouse button"));
    // Without a caption a screen reader reads the hint.
    ckStopWhenRelease->setAccessibleName(ckStopWhenRelease->toolTip());
    Options.Bind(ckStopWhenRelease);
    grid->addWidget(speedCaption, 0, 0, Qt::AlignTop);
    // The markers of -20, -1, 0, 1 and 20 under the bar; the window places them.
    static constexpr const char *Ticks[5][2] = {{"paTickM20", "-20"},
                                                {"paTickM1", "-1"},
                                                {"paTick0", "0"},
                                                {"paTickP1", "1"},
                                                {"paTickP20", "20"}};
    // The markers and labels are children of paTbSpeed but are not in its layout. A label's name
    // is "la" plus the marker name without its first two characters, so "paTickM20" gives
    // "laTickM20".
    for (const auto &t : Ticks) {
        auto *marker = new QFrame(paTbSpeed);
        marker->setObjectName(QString::fromLatin1(t[0]));
        marker->setAutoFillBackground(true);
        // Fills the 1x4 marker with the text colour by setting its Window role to the WindowText
        // colour.
        QPalette pal = marker->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::WindowText));
        marker->setPalette(pal);
        marker->resize(1, 4);
        auto *label = new QLabel(QString::fromLatin1(t[1]), paTbSpeed);
        label->setObjectName(QStringLiteral("la") + QString::fromLatin1(t[0] + 2));
        QFont small = label->font();
        // Tick labels use a font at 85% of the normal point size.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
    }
    grid->addWidget(paTbSpeed, 0, 1);
    grid->addWidget(ckStopWhenRelease, 0, 2, Qt::AlignTop);

    auto *positionCaption = new QLabel(QStringLiteral("Position"), paPlayCtrls);
    TB = new TTrackBarEx(paPlayCtrls);
    TB->setObjectName(QStringLiteral("TB"));
    // The position bar runs from 0 to TBMax, pages by TBPageSize and draws no ticks.
    TB->setRange(0, TBMax);
    TB->setValue(0);
    TB->setPageStep(TBPageSize);
    TB->setTickPosition(QSlider::NoTicks);
    // Tags the bar with its help context so the help lookup can find it.
    TB->setProperty(kHelpContextProperty, kHelpContextPositionBar);
    TB->setAccessibleName(QStringLiteral("Position"));
    grid->addWidget(positionCaption, 1, 0);
    grid->addWidget(TB, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    ctrls->addLayout(grid);

    layout->addWidget(paPlayCtrls);

    // Outside the play controls: the rule acts while the Shift is locked, which disables them.
    ckRewindWhenStop = new QCheckBox(QStringLiteral("Rewind when stop"), this);
    ckRewindWhenStop->setObjectName(QStringLiteral("ckRewindWhenStop"));
    Options.Bind(ckRewindWhenStop);
    // The box starts hidden; the page itself never shows it.
    ckRewindWhenStop->setVisible(false);
    layout->addWidget(ckRewindWhenStop);
    layout->addStretch(1);
}

void TControlAVIPage::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Runs the base handling first, then recolours the four glyph buttons with the page's own
    // palette.
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::StyleChange)
        for (QToolButton *button : {buSeekFirst, buPlay, buPause, buSeekLast})
            ShowGlyph(button, palette());
}

} // namespace orvane
