/*
 * Builds the window's custom command buttons and the output On/Off switch, and ties them, the
 * command lists and the On/Off hot key together. Commands from the lists reach the program through
 * the ICmdActions forwarders below, which do nothing until SetCmdActions has given a target. A
 * hot-key press arrives through the native filter, then FHotKeyMan, then HotKeyManHotKeyPressed,
 * and flips the switch as a click would. The switch's state and the chosen hot key are also
 * written back to the caller's stored variables.
 */
#include "panel/MainCmdParts.h"

#include "panel/ButtonTabs.h"
#include "panel/StatusColour.h"
#include "panel/fmProp.h" // TfmProp::SetButtonDownAndClick, IStatusLine
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/ControlDVPage.h"
#include "panel/pages/OptCmdPage.h"
#include "panel/pages/OptHotKeyPage.h"
#include "panel/pages/TopBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace orvane {

namespace {

// List IDs of the six custom buttons: index i is buCmd[i]; the first three go to the AVI control
// page, the last three to the DV page.
constexpr int CmdButtonIDs[6] = {11, 12, 13, 21, 22, 23};

// The switch's picture for Off: a crossed-out monitor.
QIcon OffGlyph()
{
    QPixmap pm(20, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawRect(QRectF(2.5, 1.5, 15, 10));
    p.drawLine(QPointF(7, 14.5), QPointF(13, 14.5));
    p.setPen(QPen(QColor(200, 0, 0), 2));
    // The red bar runs from the bottom left corner to the top right corner, across the monitor.
    p.drawLine(QPointF(1, 15), QPointF(19, 1));
    return QIcon(pm);
}

// A row for custom buttons at the end of a page (its own layout when it has none yet).
QHBoxLayout *AddButtonRow(QWidget *Page)
{
    auto *box = qobject_cast<QBoxLayout *>(Page->layout());
    // A page without a box layout gets a vertical one, and the new row ends up below whatever the
    // page already holds.
    if (!box)
        box = new QVBoxLayout(Page);
    auto *row = new QHBoxLayout;
    // The stretch comes first, so the buttons sit at the right end of the row.
    row->addStretch(1);
    box->addLayout(row);
    return row;
}

} // namespace

// The lists take this object as their ICmdActions, and their error texts go to the status line.
TMainCmdParts::TMainCmdParts(TMainCmdPages Pages, bool &SwitchedOff, uint32_t &OnOffHotKey)
    : FPages(Pages), FStoredHotKey(OnOffHotKey),
      FCmdLists(*this,
                [this](const std::string &Text) {
                    FPages.Status.SetStatus(stError, QString::fromStdString(Text));
                }),
      FHotKeyMan(MakeApplicationKeyGrabber()),
      FOnOff(SwitchedOff, [this](int ListID) { FCmdLists.RunCmdEvent(ListID, 1); })
{
    // Until this call no xcb event reaches FHotKeyMan; the destructor removes the filter again.
    qApp->installNativeEventFilter(&FNativeFilter);
    // The index is not used; only the value is matched against the On/Off key.
    FHotKeyMan.OnHotKeyPressed = [this](uint32_t HotKey, uint16_t) {
        HotKeyManHotKeyPressed(HotKey);
    };
    BuildButtons();
    FPages.OptCmd.Bind(FCmdLists);

    TOptHotKeyPage *page = &FPages.OptHotKey;
    QObject::connect(page->buHkSet, &QPushButton::clicked, page, [this] { buHkSetClick(); });
    QObject::connect(page->buHkClear, &QPushButton::clicked, page, [this] { buHkClearClick(); });
}

TMainCmdParts::~TMainCmdParts()
{
    // Removed first, so that no event reaches the manager while the members are torn down.
    qApp->removeNativeEventFilter(&FNativeFilter);
    // Both callbacks capture this; once they are cleared, nothing the lists report calls into an
    // object that is being destroyed.
    FCmdLists.OnChanged = nullptr;
    FCmdLists.OnButtonChanged = nullptr;
}

void TMainCmdParts::BuildButtons()
{
    buOnOff = new QToolButton(&FPages.Top);
    buOnOff->setObjectName(QStringLiteral("buOnOff"));
    buOnOff->setText(QStringLiteral("On"));
    // Checked means the output is Off; ShowOnOff draws it from this.
    buOnOff->setCheckable(true); // down: Off
    buOnOff->setToolTip(QStringLiteral("Picture output On/Off"));
    MakePageButton(buOnOff);
    // Index 0 puts the switch at the far left of the top bar.
    FPages.Top.Layout->insertWidget(0, buOnOff);
    QObject::connect(buOnOff, &QToolButton::clicked, buOnOff, [this] { buOnOffClick(); });

    QHBoxLayout *bottom = AddButtonRow(&FPages.ControlAVI);
    QHBoxLayout *dv = AddButtonRow(&FPages.ControlDV);
    for (int i = 0; i < 6; ++i) {
        const int id = CmdButtonIDs[i];
        auto *b =
            new QToolButton(i < 3 ? static_cast<QWidget *>(&FPages.ControlAVI) : &FPages.ControlDV);
        b->setObjectName(QStringLiteral("buCmd%1").arg(id));
        b->setProperty("Tag", id);
        b->setText(QString::number(i + 1));
        b->setMinimumWidth(40);
        // Hidden until OnButtonChanged reports its list as Visible.
        b->setVisible(false);
        (i < 3 ? bottom : dv)->addWidget(b);
        // A click runs the command list that carries the button's ID, from index 1.
        QObject::connect(b, &QToolButton::clicked, b, [this, id] { RunCmdEvent(id, 1); });
        buCmd[i] = b;
    }
    // A node whose ID is not one of the six is ignored.
    FCmdLists.OnButtonChanged = [this](const TCmdListNode &Node) {
        for (int i = 0; i < 6; ++i)
            if (CmdButtonIDs[i] == Node.ID) {
                buCmd[i]->setText(QString::fromStdString(Node.Caption));
                buCmd[i]->setVisible(Node.Visible);
            }
    };
}

void TMainCmdParts::InitCmdTrees()
{
    FCmdLists.InitCmdTrees();
}

// --- Hot key ---

void TMainCmdParts::FillHotKeyCombo()
{
    // FKeys is kept so that a combo index picks its key in buHkSetClick.
    FKeys = FillKeyCombo();
    QComboBox *combo = FPages.OptHotKey.cbHkKey;
    combo->clear();
    for (const TKeyComboItem &item : FKeys)
        combo->addItem(QString::fromStdString(item.Text));
    // The first key is selected, or none when the list is empty.
    combo->setCurrentIndex(FKeys.empty() ? -1 : 0);
}

void TMainCmdParts::ShowHotKeyStatus()
{
    const QString text = QString::fromStdString(FOnOffHotKey.Status());
    FPages.OptHotKey.laHkStatus->setText(text);
    // A refused key (another program's, or no X11 session to register it with) also goes to
    // the status line, where it is seen without opening the page.
    const uint32_t key = FOnOffHotKey.OnOffHotKey();
    // A key counts as registered only when the manager holds an entry with exactly that value.
    const bool registered = std::any_of(FHotKeyMan.HotKeys().begin(), FHotKeyMan.HotKeys().end(),
                                        [key](const THotKeyEntry &e) { return e.HotKey == key; });
    if (key != 0 && !registered)
        FPages.Status.SetStatus(stError, QStringLiteral("Hot key: ") + text);
}

void TMainCmdParts::SetOnOffHotKey(uint32_t HotKey)
{
    FOnOffHotKey.SetOnOffHotKey(HotKey);
    // The value kept by FOnOffHotKey is what gets stored, not the argument.
    FStoredHotKey = FOnOffHotKey.OnOffHotKey();
    ShowHotKeyStatus();
}

void TMainCmdParts::buHkSetClick()
{
    TOptHotKeyPage *p = &FPages.OptHotKey;
    const int index = p->cbHkKey->currentIndex();
    const TPotentialKey *key =
        index >= 0 && index < static_cast<int>(FKeys.size()) ? &FKeys[index].Key : nullptr;
    SetOnOffHotKey(GetHotKeyFromControls(p->ckHkCtrl->isChecked(), p->ckHkAlt->isChecked(),
                                         p->ckHkShift->isChecked(), p->ckHkWin->isChecked(), key));
}

void TMainCmdParts::buHkClearClick()
{
    FOnOffHotKey.Clear();
    // 0 is stored for no hot key.
    FStoredHotKey = 0;
    ShowHotKeyStatus();
}

void TMainCmdParts::HotKeyManHotKeyPressed(uint32_t HotKey)
{
    // Any other hot key is ignored; the press flips the down state, then clicks, so buOnOffClick
    // runs as it does for a mouse click.
    if (FOnOffHotKey.IsOnOffHotKey(HotKey))
        TfmProp::SetButtonDownAndClick(buOnOff, !buOnOff->isChecked());
}

// --- On/Off ---

void TMainCmdParts::ShowOnOff()
{
    if (buOnOff->isChecked()) {
        buOnOff->setIcon(OffGlyph());
        buOnOff->setText(QString());
        buOnOff->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        buOnOff->setIcon(QIcon());
        buOnOff->setText(QStringLiteral("On"));
        buOnOff->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    if (QSystemTrayIcon *tray = FPages.Tray) {
        const QIcon on(QStringLiteral(":/orvane/orvane.png"));
        // When Off, the tray shows the disabled form of the same icon, at 32 pixels.
        tray->setIcon(buOnOff->isChecked() ? QIcon(on.pixmap(32, QIcon::Disabled)) : on);
    }
}

void TMainCmdParts::buOnOffClick()
{
    // The picture is updated before the new state goes to the switch.
    ShowOnOff();
    FOnOff.buOnOffClick(buOnOff->isChecked());
}

void TMainCmdParts::SwitchOn()
{
    // Does nothing when already On; otherwise it releases the button and clicks it.
    if (buOnOff->isChecked())
        TfmProp::SetButtonDownAndClick(buOnOff, false);
}

// --- Actions, forwarded ---

void TMainCmdParts::SendDVTransportMode(int32_t Mode)
{
    // Every forwarder does nothing until SetCmdActions has given a target.
    if (FTarget)
        FTarget->SendDVTransportMode(Mode);
}
void TMainCmdParts::buCaptureSavePrepareClick()
{
    if (FTarget)
        FTarget->buCaptureSavePrepareClick();
}
void TMainCmdParts::buCapturePrepareClick()
{
    if (FTarget)
        FTarget->buCapturePrepareClick();
}
void TMainCmdParts::buCapturePlayClick()
{
    if (FTarget)
        FTarget->buCapturePlayClick();
}
void TMainCmdParts::buCaptureStopClick()
{
    if (FTarget)
        FTarget->buCaptureStopClick();
}
void TMainCmdParts::buOpenStartPlayFileClick()
{
    if (FTarget)
        FTarget->buOpenStartPlayFileClick();
}
void TMainCmdParts::buPlayClick()
{
    if (FTarget)
        FTarget->buPlayClick();
}
void TMainCmdParts::SwitchToPlay()
{
    if (FTarget)
        FTarget->SwitchToPlay();
}
void TMainCmdParts::OpenPlayFile(const std::string &FileName)
{
    if (FTarget)
        FTarget->OpenPlayFile(FileName);
}
bool TMainCmdParts::CaptureFileReady()
{
    // With no target the capture file counts as not ready.
    return FTarget && FTarget->CaptureFileReady();
}

} // namespace orvane
