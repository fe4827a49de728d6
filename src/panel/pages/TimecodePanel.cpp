#include "panel/pages/TimecodePanel.h"

#include "connections/TimecodeEdit.h"
#include "panel/Contrast.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace orvane {

namespace {

const QColor ShiftTextColour(0x00, 0x00, 0x80);

TEditKey KeyOf(const QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Escape:
        return TEditKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TEditKey::Enter;
    default:
        return TEditKey::Other;
    }
}

bool Contains(const QWidget *W, const QPoint &GlobalPos)
{
    return W->isVisible() && QRect(W->mapToGlobal(QPoint(0, 0)), W->size()).contains(GlobalPos);
}

std::string TextOf(const QLineEdit *Edit)
{
    // The shown text, blanks included: the edit's own text drops unfilled positions.
    return Edit->displayText().toStdString();
}

// A padlock drawn in Ink, for a desktop whose icon theme has none: the shackle closed into the
// body, or open, lifted and swung aside.
QIcon DrawnPadlock(bool Locked, const QColor &Ink)
{
    const qreal scale = 2; // drawn at twice the size for high-density screens
    QPixmap pix(QSize(16, 16) * scale);
    pix.setDevicePixelRatio(scale);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shackle;
    if (Locked) {
        shackle.moveTo(5, 8);
        shackle.lineTo(5, 5);
        shackle.arcTo(QRectF(5, 1.5, 6, 7), 180, -180);
        shackle.lineTo(11, 8);
    } else {
        shackle.moveTo(11, 8);
        shackle.lineTo(11, 4);
        shackle.arcTo(QRectF(11, 0.5, 4.5, 6), 180, -180);
        shackle.lineTo(15.5, 5.5);
    }
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawRoundedRect(QRectF(3, 7.5, 10, 7.5), 1.5, 1.5);
    // The keyhole, cut out of the body.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(8, 10.5), 1.2, 1.2);
    p.drawRect(QRectF(7.5, 10.5, 1, 2.5));
    return QIcon(pix);
}

// The desktop's icon of that name, trying each name in turn; the drawn one where it has none.
QIcon ThemeIcon(std::initializer_list<const char *> Names, const QIcon &Fallback)
{
    for (const char *name : Names) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull())
            return icon;
    }
    return Fallback;
}

} // namespace

QIcon TTimecodePanel::imList(int Index, const QColor &Ink)
{
    // Image 2 shows the Shift locked, image 3 unlocked.
    const bool locked = Index == 2;
    return locked ? ThemeIcon({"object-locked", "changes-prevent"}, DrawnPadlock(true, Ink))
                  : ThemeIcon({"object-unlocked", "changes-allow"}, DrawnPadlock(false, Ink));
}

TTimecodePanel::TTimecodePanel(QWidget *Parent) : QFrame(Parent)
{
    setObjectName(QStringLiteral("paTimeCodes"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    edTimeCodeDV = MakeEdit(QStringLiteral("DV"), QStringLiteral("edTimeCodeDV"), paTimeCodeDV);
    edTimeCodeExt = MakeEdit(QStringLiteral("Ext"), QStringLiteral("edTimeCodeExt"), paTimeCodeExt);
    edTimeCodeShift =
        MakeEdit(QStringLiteral("Shift"), QStringLiteral("edTimeCodeShift"), paTimeCodeShift);
    // The Ext edit only shows.
    paTimeCodeExt->setEnabled(false);
    // The Shift time in navy (readable on a dark palette too).
    ShowEditing(edTimeCodeShift, false);

    buLockShift = new QToolButton(this);
    buLockShift->setObjectName(QStringLiteral("buLockShift"));
    buLockShift->setToolTip(QStringLiteral("Lock Shift"));
    buLockShift->setCheckable(true);
    // Drawn as the window's other latching buttons: down stands out.
    buLockShift->setProperty("pageButton", true);
    const QColor ink = buLockShift->palette().color(QPalette::ButtonText);
    FLockedGlyph = imList(2, ink);
    FUnlockedGlyph = imList(3, ink);
    buLockShift->setIcon(FUnlockedGlyph);
    layout->addWidget(paTimeCodeDV);
    layout->addWidget(paTimeCodeExt);
    layout->addWidget(paTimeCodeShift);
    layout->addWidget(buLockShift);
    layout->addStretch(1);

    connect(buLockShift, &QToolButton::clicked, this, [this](bool Down) {
        if (FTimecodes)
            FTimecodes->buLockShiftClick(true, Down, TextOf(edTimeCodeShift));
    });
    qApp->installEventFilter(this);
}

TTimecodePanel::~TTimecodePanel()
{
    qApp->removeEventFilter(this);
}

QLineEdit *TTimecodePanel::MakeEdit(const QString &Label, const QString &Name, QFrame *&Panel)
{
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("pa") + Name.mid(2));
    Panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(Panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(Label, Panel));
    auto *edit = new QLineEdit(Panel);
    edit->setObjectName(Name);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setInputMask(QString::fromLatin1(kTimecodeEditInputMask));
    edit->setText(QString::fromLatin1(kTimecodeEditInitialText));
    // The sign, the eleven characters and room for the caret and the edit's own margins.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00:00:00.00--")) +
                        12);
    ShowEditing(edit, false);
    edit->installEventFilter(this);
    // Blanks read as zeros and the first position is only ever the sign.
    connect(edit, &QLineEdit::textChanged, this, [edit] {
        const std::string shown = TextOf(edit);
        const std::string ruled = TimecodeEditChange(shown);
        if (ruled == shown)
            return;
        const int caret = edit->cursorPosition();
        edit->setText(QString::fromStdString(ruled));
        edit->setCursorPosition(caret);
    });
    layout->addWidget(edit);
    return edit;
}

void TTimecodePanel::Bind(TTimecodes &Timecodes)
{
    FTimecodes = &Timecodes;
    for (TTimecodeKind kind : {tcDV, tcExt, tcShift})
        ShowTimecode(kind);
    ShowShiftLock(Timecodes.ShiftLocked());
}

void TTimecodePanel::ShowTimecode(TTimecodeKind Kind)
{
    if (!FTimecodes)
        return;
    QLineEdit *edit = Kind == tcDV ? edTimeCodeDV : Kind == tcExt ? edTimeCodeExt : edTimeCodeShift;
    // The user's typing is not overwritten.
    if (Kind == tcShift && edit->hasFocus())
        return;
    edit->setText(QString::fromStdString(FTimecodes->TimecodeText(Kind)));
}

void TTimecodePanel::ShowShiftLock(bool Locked)
{
    {
        const QSignalBlocker block(buLockShift);
        buLockShift->setChecked(Locked);
    }
    // The button's single glyph says which state it is in.
    buLockShift->setIcon(Locked ? FLockedGlyph : FUnlockedGlyph);
    paTimeCodeShift->setEnabled(!Locked);
    paTimeCodeDV->setEnabled(!Locked);
}

void TTimecodePanel::LeaveEdit()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void TTimecodePanel::ShowEditing(QLineEdit *Edit, bool Editing)
{
    const QPalette app = QApplication::palette();
    QPalette p = Edit->palette();
    p.setColor(QPalette::Base, app.color(Editing ? QPalette::Base : QPalette::Button));
    if (Edit == edTimeCodeShift)
        p.setColor(QPalette::Text, ReadableText(ShiftTextColour, p.color(QPalette::Base), app));
    Edit->setPalette(p);
    if (auto *panel = qobject_cast<QFrame *>(Edit->parentWidget())) {
        panel->setFrameShape(Editing ? QFrame::Panel : QFrame::NoFrame);
        panel->setFrameShadow(QFrame::Sunken);
    }
}

void TTimecodePanel::MouseActivate(const QPoint &GlobalPos)
{
    if (!FTimecodes)
        return;
    TMouseActivate hit;
    hit.ShiftEditFocused = edTimeCodeShift->hasFocus();
    hit.CursorInShiftEdit = Contains(edTimeCodeShift, GlobalPos);
    hit.CursorInLockShift = Contains(buLockShift, GlobalPos);
    hit.DVEditFocused = edTimeCodeDV->hasFocus();
    hit.CursorInDVEdit = Contains(edTimeCodeDV, GlobalPos);
    hit.ShiftEditText = TextOf(edTimeCodeShift);
    hit.DVEditText = TextOf(edTimeCodeDV);
    if (hit.ShiftEditFocused || hit.DVEditFocused)
        FTimecodes->WMMouseActivate(hit);
}

void TTimecodePanel::changeEvent(QEvent *Event)
{
    // Another palette: the edits' own colours follow it.
    if (Event->type() == QEvent::PaletteChange)
        for (QLineEdit *edit : {edTimeCodeDV, edTimeCodeExt, edTimeCodeShift})
            if (edit)
                ShowEditing(edit, edit->hasFocus());
    QFrame::changeEvent(Event);
}

bool TTimecodePanel::eventFilter(QObject *Watched, QEvent *Event)
{
    // Every event of the program passes here (a press anywhere commits an edit): the rest of
    // them, a frame's report among them, leave at once.
    const QEvent::Type type = Event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut &&
        type != QEvent::MouseButtonPress)
        return QFrame::eventFilter(Watched, Event);
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    const bool ours = edit == edTimeCodeDV || edit == edTimeCodeExt || edit == edTimeCodeShift;
    switch (type) {
    case QEvent::KeyPress:
        if (ours && FTimecodes) {
            const TEditKey key = KeyOf(static_cast<QKeyEvent *>(Event));
            const bool swallowed = edit == edTimeCodeShift
                                       ? FTimecodes->edTimeCodeShiftKeyDown(key, TextOf(edit))
                                       : FTimecodes->edTimeCodeDVKeyDown(key, TextOf(edit));
            if (swallowed)
                return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (ours)
            ShowEditing(edit, Event->type() == QEvent::FocusIn);
        break;
    case QEvent::MouseButtonPress:
        // A press anywhere in the window commits a focused edit it is not in.
        if (auto *w = qobject_cast<QWidget *>(Watched); w && w->window() == window())
            MouseActivate(static_cast<QMouseEvent *>(Event)->globalPosition().toPoint());
        break;
    default:
        break;
    }
    return QFrame::eventFilter(Watched, Event);
}

} // namespace orvane
