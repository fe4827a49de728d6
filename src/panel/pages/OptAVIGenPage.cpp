/*
 * Implements the special AVI generator tab as a passive view. The constructor only lays out
 * widgets. Bind later attaches the TAVIGenPage logic, the General tab's pattern edit, a status
 * callback and the question dialog, and it forwards every button click and pattern edit to that
 * logic. The logic drives the page back through the IAVIGenView methods: it reads and writes the
 * time, frame-rate index, project name and DV AVI path as std::string, runs the two lazily made
 * file dialogs, and switches the Save as and Break buttons while a generation runs. Before Bind
 * the buttons are unconnected.
 */
#include "panel/pages/OptAVIGenPage.h"

#include "panel/unOrvane_AskForSpecAVI.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Converts through UTF-8, which is how every std::string crosses between the logic and the widgets
// here.
QString Qs(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

TOptAVIGenPage::TOptAVIGenPage(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsOptAVIGen"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *parameters = new QGroupBox(QStringLiteral("Parameters"), this);
    auto *grid = new QGridLayout(parameters);
    edAVIGenTime = new QLineEdit(parameters);
    edAVIGenTime->setObjectName(QStringLiteral("edAVIGenTime"));
    // Two digits each, optional, blanks shown as spaces: the text keeps its 11 characters.
    edAVIGenTime->setInputMask(QStringLiteral("00:00:00.00; "));
    edAVIGenTime->setMaxLength(11);
    // The width comes from a twelve-character sample plus 16 pixels, leaving room for the frame
    // around the 11 masked characters.
    edAVIGenTime->setMaximumWidth(
        edAVIGenTime->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
    auto *timeLabel = new QLabel(QStringLiteral("Time"), parameters);
    timeLabel->setBuddy(edAVIGenTime);
    grid->addWidget(timeLabel, 0, 0);
    grid->addWidget(edAVIGenTime, 0, 1, Qt::AlignLeft);
    auto *hint = new QLabel(QStringLiteral("HH:MM:SS.FF"), parameters);
    hint->setEnabled(false);
    grid->addWidget(hint, 0, 2);
    cbAVIGenFPS = new QComboBox(parameters);
    cbAVIGenFPS->setObjectName(QStringLiteral("cbAVIGenFPS"));
    cbAVIGenFPS->addItem(QStringLiteral("25 FPS - PAL"));
    cbAVIGenFPS->addItem(QStringLiteral("29.97 FPS - NTSC"));
    // Index 0 is PAL and 1 is NTSC; FPSIndex and SetFPSIndex pass this index to the logic
    // unchanged.
    cbAVIGenFPS->setCurrentIndex(0);
    auto *fpsLabel = new QLabel(QStringLiteral("FPS"), parameters);
    fpsLabel->setBuddy(cbAVIGenFPS);
    grid->addWidget(fpsLabel, 1, 0);
    grid->addWidget(cbAVIGenFPS, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    top->addWidget(parameters, 1);

    auto *info = new QGroupBox(QStringLiteral("Get info from file"), this);
    auto *infoLayout = new QVBoxLayout(info);
    buAVIGenRecentPlay = new QPushButton(QStringLiteral("Recent play"), info);
    buAVIGenRecentPlay->setObjectName(QStringLiteral("buAVIGenRecentPlay"));
    buAVIGenRecentCapture = new QPushButton(QStringLiteral("Recent capture"), info);
    buAVIGenRecentCapture->setObjectName(QStringLiteral("buAVIGenRecentCapture"));
    buAVIGenOpen = new QPushButton(QStringLiteral("Open"), info);
    buAVIGenOpen->setObjectName(QStringLiteral("buAVIGenOpen"));
    infoLayout->addWidget(buAVIGenRecentPlay);
    infoLayout->addWidget(buAVIGenRecentCapture);
    infoLayout->addWidget(buAVIGenOpen);
    top->addWidget(info);
    layout->addLayout(top);

    auto *projectLabel = new QLabel(QStringLiteral("Project name"), this);
    layout->addWidget(projectLabel);
    edAVIGenProjectName = new QLineEdit(this);
    edAVIGenProjectName->setObjectName(QStringLiteral("edAVIGenProjectName"));
    edAVIGenProjectName->setPlaceholderText(QStringLiteral("Type project name or get file name."));
    projectLabel->setBuddy(edAVIGenProjectName);
    AddProjectNameBrowse(edAVIGenProjectName);
    layout->addWidget(edAVIGenProjectName);

    auto *dvLabel = new QLabel(QStringLiteral("Associate with DV-AVI"), this);
    layout->addWidget(dvLabel);
    edAVIGenDVAVI = new QLineEdit(this);
    edAVIGenDVAVI->setObjectName(QStringLiteral("edAVIGenDVAVI"));
    dvLabel->setBuddy(edAVIGenDVAVI);
    QAction *dvBrowse = edAVIGenDVAVI->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                 QLineEdit::TrailingPosition);
    dvBrowse->setObjectName(QStringLiteral("edAVIGenDVAVIButton"));
    dvBrowse->setToolTip(QStringLiteral("Select DV AVI file"));
    // Connected here, before Bind, so this lambda checks FLogic; a click before Bind does nothing.
    connect(dvBrowse, &QAction::triggered, this, [this] {
        if (FLogic)
            FLogic->edAVIGenDVAVIButtonClick();
    });
    layout->addWidget(edAVIGenDVAVI);
    layout->addStretch(1);

    auto *bottom = new QHBoxLayout;
    buAVIGenMake = new QPushButton(QStringLiteral("Save as"), this);
    buAVIGenMake->setObjectName(QStringLiteral("buAVIGenMake"));
    buAVIGenBreak = new QToolButton(this);
    buAVIGenBreak->setObjectName(QStringLiteral("buAVIGenBreak"));
    buAVIGenBreak->setText(QStringLiteral("Break"));
    buAVIGenBreak->setAutoRaise(true);
    // Flat, yet recognisable as a button while a generation can be broken.
    buAVIGenBreak->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    buAVIGenBreak->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Break starts disabled; SetGenerating switches it and Save as in opposite directions.
    buAVIGenBreak->setEnabled(false);
    bottom->addWidget(buAVIGenMake);
    bottom->addWidget(buAVIGenBreak);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    pbAVIGen = new QProgressBar(this);
    pbAVIGen->setObjectName(QStringLiteral("pbAVIGen"));
    // The bar's range is the logic's kProgressMax, so SetProgress positions are on that same
    // scale; with its text hidden and its height capped it stays a thin strip.
    pbAVIGen->setRange(0, TAVIGenPage::kProgressMax);
    pbAVIGen->setValue(0);
    pbAVIGen->setTextVisible(false);
    pbAVIGen->setMaximumHeight(12);
    layout->addWidget(pbAVIGen);
}

// The file dialogs are made at first use: each starts a file-system watcher thread.
QFileDialog *TOptAVIGenPage::SaveDialog()
{
    // Later calls return the existing dialog, so the directory reached in one use carries into the
    // next.
    if (sdAVIGen)
        return sdAVIGen;
    sdAVIGen = new QFileDialog(this, QStringLiteral("Save special AVI file as"));
    sdAVIGen->setObjectName(QStringLiteral("sdAVIGen"));
    sdAVIGen->setOption(QFileDialog::DontUseNativeDialog);
    sdAVIGen->setAcceptMode(QFileDialog::AcceptSave);
    sdAVIGen->setFileMode(QFileDialog::AnyFile);
    // With AcceptSave and AnyFile, a typed name without an extension gets .avi appended, e.g.
    // "clip" becomes "clip.avi".
    sdAVIGen->setDefaultSuffix(QStringLiteral("avi"));
    sdAVIGen->setNameFilters({QStringLiteral("*.avi"), QStringLiteral("All files (*.*)")});
    sdAVIGen->setSizeGripEnabled(true);
    return sdAVIGen;
}

QFileDialog *TOptAVIGenPage::OpenDialog()
{
    if (odAVIGen)
        return odAVIGen;
    // Unlike the save dialog, this one takes only a file that exists, so the dialog itself refuses
    // a mistyped path.
    odAVIGen = new QFileDialog(this, QStringLiteral("Select DV AVI file"));
    odAVIGen->setObjectName(QStringLiteral("odAVIGen"));
    odAVIGen->setOption(QFileDialog::DontUseNativeDialog);
    odAVIGen->setAcceptMode(QFileDialog::AcceptOpen);
    odAVIGen->setFileMode(QFileDialog::ExistingFile);
    odAVIGen->setDefaultSuffix(QStringLiteral("avi"));
    odAVIGen->setNameFilters({QStringLiteral("DV AVI (*.avi)"), QStringLiteral("All files (*.*)")});
    return odAVIGen;
}

void TOptAVIGenPage::Bind(TAVIGenPage &Logic, QLineEdit *Pattern,
                          std::function<void(TStatusKind, const QString &)> Status,
                          TfmAskForSpecAVI *Ask)
{
    // The four links are stored first; the connections below capture this and call FLogic without
    // a check, so they rely on it being set.
    FLogic = &Logic;
    FPattern = Pattern;
    FStatus = std::move(Status);
    FAsk = Ask;
    connect(buAVIGenRecentPlay, &QPushButton::clicked, this,
            [this] { FLogic->buAVIGenRecentPlayClick(); });
    connect(buAVIGenRecentCapture, &QPushButton::clicked, this,
            [this] { FLogic->buAVIGenRecentCaptureClick(); });
    connect(buAVIGenOpen, &QPushButton::clicked, this, [this] { FLogic->buAVIGenOpenClick(); });
    connect(buAVIGenMake, &QPushButton::clicked, this, [this] { FLogic->buAVIGenMakeClick(); });
    connect(buAVIGenBreak, &QToolButton::clicked, this, [this] { FLogic->buAVIGenBreakClick(); });
    // Any change to the General tab's pattern field, including one made elsewhere, notifies the
    // logic, which reads the new text back through Pattern().
    connect(FPattern, &QLineEdit::textChanged, this, [this] { FLogic->edDefSpAviNameChange(); });
}

void TOptAVIGenPage::SetStatus(TStatusKind Kind, const std::string &Text)
{
    if (FStatus)
        FStatus(Kind, Qs(Text));
}

std::string TOptAVIGenPage::TimeText()
{
    // displayText rather than text keeps the mask's blanks as spaces, so the logic always sees the
    // HH:MM:SS.FF layout at fixed positions, e.g. "01:02:  .  " for a partly typed time.
    return edAVIGenTime->displayText().toStdString();
}

void TOptAVIGenPage::SetTimeText(const std::string &Text)
{
    edAVIGenTime->setText(Qs(Text));
}

int TOptAVIGenPage::FPSIndex()
{
    return cbAVIGenFPS->currentIndex();
}

void TOptAVIGenPage::SetFPSIndex(int Index)
{
    cbAVIGenFPS->setCurrentIndex(Index);
}

std::string TOptAVIGenPage::DVAVIText()
{
    return edAVIGenDVAVI->text().toStdString();
}

void TOptAVIGenPage::SetDVAVIText(const std::string &Text)
{
    edAVIGenDVAVI->setText(Qs(Text));
}

std::string TOptAVIGenPage::ProjectName()
{
    return edAVIGenProjectName->text().toStdString();
}

void TOptAVIGenPage::SetProjectName(const std::string &Text)
{
    edAVIGenProjectName->setText(Qs(Text));
}

std::string TOptAVIGenPage::Pattern()
{
    // Until Bind supplies the pattern edit, the fixed pattern "*_vnq" is returned instead.
    return FPattern ? FPattern->text().toStdString() : std::string("*_vnq");
}

bool TOptAVIGenPage::RunSaveDialog(std::string &FileName, const std::string &Folder)
{
    SaveDialog();
    // An empty Folder keeps whatever directory the dialog last showed.
    if (!Folder.empty())
        sdAVIGen->setDirectory(Qs(Folder));
    sdAVIGen->selectFile(Qs(FileName));
    // FileName changes only when the dialog is accepted with a selection; on cancel it keeps the
    // proposed name and false is returned.
    if (sdAVIGen->exec() != QDialog::Accepted || sdAVIGen->selectedFiles().isEmpty())
        return false;
    FileName = sdAVIGen->selectedFiles().first().toStdString();
    return true;
}

bool TOptAVIGenPage::RunOpenDialog(std::string &FileName)
{
    // OpenDialog creates the dialog on first use, so odAVIGen is valid for the lines that follow.
    OpenDialog()->selectFile(Qs(FileName));
    if (odAVIGen->exec() != QDialog::Accepted || odAVIGen->selectedFiles().isEmpty())
        return false;
    FileName = odAVIGen->selectedFiles().first().toStdString();
    return true;
}

bool TOptAVIGenPage::AskForSpecAVI(std::string &ProjectName)
{
    // With no dialog bound, the question counts as declined.
    if (!FAsk)
        return false;
    QString name = Qs(ProjectName);
    // The name goes to the dialog as a QString that Ask may change; only on a true answer is the
    // edited name written back.
    if (!FAsk->Ask(name))
        return false;
    ProjectName = name.toStdString();
    return true;
}

void TOptAVIGenPage::SetGenerating(bool Generating)
{
    // Save as and Break are always opposite, so exactly one of them is enabled.
    buAVIGenMake->setEnabled(!Generating);
    buAVIGenBreak->setEnabled(Generating);
}

void TOptAVIGenPage::SetProgress(int Position)
{
    pbAVIGen->setValue(Position);
}

} // namespace orvane
