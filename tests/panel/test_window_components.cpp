// The window components and the control load/save pairs, offscreen: stay-on-top in place,
// the track bar's drag events and keys, the folder dialog, every option control's first load
// and round trip, latching buttons clicked by code, SIGTERM as Exit.
#include "capture/CaptureFileName.h"
#include "panel/BrwsFldr.h"
#include "panel/ExitRequests.h"
#include "panel/KTop.h"
#include "panel/OptionBindings.h"
#include "panel/RadioGroup.h"
#include "panel/TrackBarEx.h"
#include "panel/fmProp.h"
#include "platform/logging/log.h"
#include "qt_app.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace orvane {
namespace {

class Components : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::App();
        UseSettingsFolder(dir / "settings");
    }
    void TearDown() override { CloseSettingsRegistry(); }
    testing::TempDir dir;
};

TEST_F(Components, KTopChangesTheFlagInPlace)
{
    QWidget form;
    form.show();
    const WId id = form.winId();
    {
        TKTop top(&form);
        EXPECT_TRUE(top.KTop()); // a new component sets it
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(form.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        top.SetKTop(false);
        EXPECT_FALSE(form.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        top.SetKTop(true);
        // Same native window, still shown.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.winId(), id);
    }
    // Destroying it clears the flag.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);

    // An owner that is not a window only has the value stored.
    QWidget child(&form);
    TKTop onChild(&child);
    onChild.SetKTop(true);
    EXPECT_TRUE(onChild.KTop());
    EXPECT_FALSE(child.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

class TrackBar : public Components {
protected:
    void SetUp() override
    {
        Components::SetUp();
        bar.setRange(-30, 30);
        bar.setPageStep(5);
        bar.resize(300, 30);
        bar.show();
        QObject::connect(&bar, &TTrackBarEx::OnBegOfChange, [this] { log += "B"; });
        QObject::connect(&bar, &TTrackBarEx::OnChanging, [this] { log += "C"; });
        QObject::connect(&bar, &TTrackBarEx::OnEndOfChange, [this] { log += "E"; });
    }
    void Mouse(QEvent::Type Type, Qt::MouseButton Button, Qt::MouseButtons Held, int X)
    {
        const QPointF p(X, 15);
        QMouseEvent e(Type, p, bar.mapToGlobal(p), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    }
    TTrackBarEx bar;
    std::string log;
};

TEST_F(TrackBar, LeftDragReportsBeginCourseAndEnd)
{
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 150);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 200);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 250);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 250);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 100); // no drag any more
    EXPECT_EQ(log, "BCCE");
    EXPECT_FALSE(bar.Changing());
}

TEST_F(TrackBar, OtherButtons)
{
    // A right click begins but neither moves nor ends.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 150);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, 200);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 200);
    EXPECT_EQ(log, "B");
    log.clear();
    // A right button released during a left drag ends it, but the drag goes on.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 150);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, 150);
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, 150);
    EXPECT_TRUE(bar.Changing());
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 170);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 170);
    EXPECT_EQ(log, "BBECE");
    EXPECT_FALSE(bar.Changing());
}

TEST_F(TrackBar, KeysMoveAsTheDesktopsTrackBarDoes)
{
    const struct {
        Qt::Key key;
        int value;
    } steps[] = {{Qt::Key_Up, -1},     {Qt::Key_Up, -2},       {Qt::Key_Down, -1},
                 {Qt::Key_PageUp, -6}, {Qt::Key_PageDown, -1}, {Qt::Key_Right, 0},
                 {Qt::Key_Left, -1},   {Qt::Key_End, 30},      {Qt::Key_Home, -30}};
    bar.setValue(0);
    for (const auto &s : steps) {
        QTest::keyClick(&bar, s.key);
        EXPECT_EQ(bar.value(), s.value) << s.key;
    }
    EXPECT_EQ(log, ""); // keys are no drag
}

TEST_F(Components, FolderDialogEnablesOkOnlyForFolders)
{
    TBrowseForFolder browse;
    std::filesystem::create_directories(dir / "folder");
    std::ofstream(dir / "file") << "x";
    const struct {
        std::string path;
        bool ok;
    } cases[] = {{dir / "folder", true},
                 {dir.Path(), true},
                 {dir / "file", false},
                 {dir / "missing", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(browse.SelectionChanged(QString::fromStdString(c.path)), c.ok) << c.path;

    // The hook sees each path and may overrule.
    QStringList seen;
    browse.OnSelChanged = [&](TBrowseForFolder *sender, const QString &path, bool &enableOk) {
        EXPECT_EQ(sender, &browse);
        seen << path;
        enableOk = !enableOk;
    };
    EXPECT_FALSE(browse.SelectionChanged(QString::fromStdString(dir / "folder")));
    EXPECT_TRUE(browse.SelectionChanged(QString::fromStdString(dir / "file")));
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(browse.DialogHandle(), nullptr);
}

// Answers the next folder dialog: accepts it when Accept, else cancels it.
void AnswerDialog(bool Accept, QWidget **Seen = nullptr)
{
    QTimer::singleShot(50, [Accept, Seen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        if (Seen)
            *Seen = dialog;
        if (Accept)
            static_cast<QDialog *>(dialog)->accept();
        else
            dialog->reject();
    });
}

// The dialog opens where a capture writes: a relative folder inside the user's video folder, as
// the capture's own naming takes it, whatever the current folder is.
TEST_F(Components, CaptureFolderButton)
{
    const std::filesystem::path videos = std::filesystem::path(dir.Path()) / "videos";
    std::filesystem::create_directories(videos / "Capture");
    std::filesystem::create_directories(dir / "elsewhere/Capture");
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir / "elsewhere");
    QLineEdit edit("Capture");
    TBrowseForFolder browse;
    browse.Title = "Select folder for DV AVI capture files";
    int positions = 0;
    browse.OnSetPosition = [&](TBrowseForFolder *, int &Left, int &Top, int W, int H) {
        ++positions;
        EXPECT_GT(W, 0);
        EXPECT_GT(H, 0);
    };

    // Cancelled: the edit keeps its text; the dialog started at the folder in full.
    AnswerDialog(false);
    BrowseForCaptureFolder(browse, &edit, videos);
    EXPECT_EQ(edit.text(), "Capture");
    EXPECT_EQ(browse.Path.toStdString(), videos / "Capture");
    const TCaptureNameResult capture = MakeCaptureFileName({{}, "Capture", "DV", videos.string()});
    EXPECT_EQ(std::filesystem::path(capture.FileName).parent_path(), videos / "Capture");

    // Chosen: the relative text becomes the full path.
    AnswerDialog(true);
    BrowseForCaptureFolder(browse, &edit, videos);
    EXPECT_EQ(edit.text().toStdString(), videos / "Capture");
    EXPECT_EQ(positions, 2);

    // An empty text is the design folder "Capture"; a full path stays itself.
    const struct {
        std::string text;
        std::filesystem::path folder;
    } texts[] = {{"", videos / "Capture"}, {dir / "elsewhere", dir / "elsewhere"}};
    for (const auto &t : texts) {
        edit.setText(QString::fromStdString(t.text));
        AnswerDialog(false);
        BrowseForCaptureFolder(browse, &edit, videos);
        EXPECT_EQ(browse.Path.toStdString(), t.folder) << t.text;
    }
    std::filesystem::current_path(cwd);
}

// Every option control of the settings table, built as the window's pages build it.
// The controls are made in a state other than their row's default where the kind allows it:
// binding gives each its default. Skip leaves one row without a control.
class OptionFixture {
public:
    explicit OptionFixture(std::string_view Skip = {})
    {
        for (const reg::OptionControl &c : reg::OptionControls) {
            if (c.Name == Skip)
                continue;
            const QString name = QString::fromLatin1(c.Name.data(), qsizetype(c.Name.size()));
            QWidget *w = nullptr;
            const auto record = [this, name](const QString &value) {
                Fired.emplace_back(name.toStdString(), value.toStdString());
            };
            switch (c.Kind) {
            case reg::ControlKind::CheckBox:
            case reg::ControlKind::RadioButton:
            case reg::ControlKind::SpeedButton: {
                QAbstractButton *b = c.Kind == reg::ControlKind::CheckBox ? new QCheckBox(&Root)
                                     : c.Kind == reg::ControlKind::RadioButton
                                         ? static_cast<QAbstractButton *>(new QRadioButton(&Root))
                                         : new QToolButton(&Root);
                b->setCheckable(true);
                b->setChecked(c.Design == 0);
                QObject::connect(b, &QAbstractButton::clicked,
                                 [record](bool on) { record(on ? "1" : "0"); });
                w = b;
                break;
            }
            case reg::ControlKind::SpinEdit: {
                auto *s = new QSpinBox(&Root);
                s->setRange(-1000, 1000);
                s->setValue(int(c.Design) + 5);
                QObject::connect(s, &QSpinBox::valueChanged,
                                 [record](int v) { record(QString::number(v)); });
                w = s;
                break;
            }
            case reg::ControlKind::ComboBox: {
                auto *b = new QComboBox(&Root);
                b->addItems({"a", "b", "c", "d"});
                b->setCurrentIndex(int(c.Design) + 1);
                QObject::connect(b, &QComboBox::currentIndexChanged,
                                 [record](int v) { record(QString::number(v)); });
                w = b;
                break;
            }
            case reg::ControlKind::Edit: {
                auto *e = new QLineEdit(QStringLiteral("not the default"), &Root);
                QObject::connect(e, &QLineEdit::textChanged, record);
                w = e;
                break;
            }
            case reg::ControlKind::RadioGroup: {
                auto *g = new TRadioGroup("Capture file type",
                                          {"Type-1 DV AVI file", "Type-2 DV AVI file"}, &Root);
                g->SetItemIndex(int(c.Design) + 1);
                QObject::connect(g, &TRadioGroup::OnClick,
                                 [record, g] { record(QString::number(g->ItemIndex())); });
                w = g;
                break;
            }
            }
            w->setObjectName(name);
            Options.Bind(w);
        }
    }
    template <class T> T *Get(const char *Name) { return Root.findChild<T *>(Name); }

    QWidget Root;
    TOptionBindings Options;
    std::vector<std::pair<std::string, std::string>> Fired;
};

std::string DesignText(const reg::OptionControl &c)
{
    if (c.Kind == reg::ControlKind::Edit)
        return std::string(c.Text);
    return std::to_string(int(c.Design));
}

TEST_F(Components, FirstLoadKeepsDesignValuesAndFiresEachHandlerOnceInOrder)
{
    OptionFixture f;
    TOptionBindings &controls = f.Options;
    for (const reg::OptionControl &c : reg::OptionControls)
        controls.LoadControl(c);
    ASSERT_EQ(f.Fired.size(), reg::OptionControls.size());
    for (size_t i = 0; i < f.Fired.size(); ++i) {
        EXPECT_EQ(f.Fired[i].first, reg::OptionControls[i].Name);
        EXPECT_EQ(f.Fired[i].second, DesignText(reg::OptionControls[i])) << f.Fired[i].first;
    }
}

TEST_F(Components, OptionControlsSurviveASaveAndANewLoad)
{
    {
        OptionFixture f;
        f.Get<QCheckBox>("ckAutoSelLastActiveCon")->setChecked(false);
        f.Get<QRadioButton>("ckAutoSelSeeking")->setChecked(true);
        f.Get<QToolButton>("buShowConnOptions")->setChecked(false);
        f.Get<QSpinBox>("edSyncOffset")->setValue(-12);
        f.Get<QComboBox>("cbOPTPriority")->setCurrentIndex(3);
        f.Get<QLineEdit>("edDefSpAviName")->setText("");
        f.Get<TRadioGroup>("rgCapFileType")->SetItemIndex(1);
        TOptionBindings &controls = f.Options;
        RegBatch batch;
        for (const reg::OptionControl &c : reg::OptionControls)
            controls.SaveControl(c);
    }
    // The kinds as stored: spin edits as 8-byte floats, combo indices as dwords.
    const auto spin = SettingsRegistry().GetValue(reg::General, "edSyncOffset_Value");
    ASSERT_TRUE(spin && spin->kind == settings::ValueKind::Binary);
    EXPECT_EQ(RegReadFloat(reg::General, "edSyncOffset_Value", 0), -12.0);
    EXPECT_EQ(RegReadInteger(reg::General, "cbOPTPriority_ItemIndex", 0), 3);

    OptionFixture f;
    TOptionBindings &controls = f.Options;
    for (const reg::OptionControl &c : reg::OptionControls)
        controls.LoadControl(c);
    EXPECT_FALSE(f.Get<QCheckBox>("ckAutoSelLastActiveCon")->isChecked());
    EXPECT_TRUE(f.Get<QRadioButton>("ckAutoSelSeeking")->isChecked());
    EXPECT_FALSE(f.Get<QRadioButton>("ckAutoSelPlaying")->isChecked());
    EXPECT_FALSE(f.Get<QToolButton>("buShowConnOptions")->isChecked());
    EXPECT_EQ(f.Get<QSpinBox>("edSyncOffset")->value(), -12);
    EXPECT_EQ(f.Get<QComboBox>("cbOPTPriority")->currentIndex(), 3);
    // An empty text stored is an empty text, not the design text.
    EXPECT_EQ(f.Get<QLineEdit>("edDefSpAviName")->text(), "");
    EXPECT_EQ(f.Get<TRadioGroup>("rgCapFileType")->ItemIndex(), 1);
    EXPECT_EQ(f.Fired.size(), reg::OptionControls.size());
}

// What the settings category logs, from the logging thread.
class LoggedLines {
public:
    LoggedLines()
    {
        logging::SetLogSink(
            [this](logging::Level L, std::string_view Category, std::string_view Message) {
                if (L != logging::Level::Error || Category != "settings")
                    return;
                std::lock_guard l(FMutex);
                FLines.emplace_back(Message);
                FChanged.notify_all();
            });
    }
    ~LoggedLines() { logging::SetLogSink(nullptr); }
    // Waits for a line that holds Part; false when none came.
    bool WaitFor(const std::string &Part)
    {
        std::unique_lock l(FMutex);
        return FChanged.wait_for(l, std::chrono::seconds(60), [&] {
            return std::any_of(FLines.begin(), FLines.end(), [&](const std::string &Line) {
                return Line.find(Part) != std::string::npos;
            });
        });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::string> FLines;
};

// A stored option whose control is missing, of another kind, unknown to the table or made
// twice is a programming error: it is logged by name, and a row left without a control is
// reported by the check at start. The first control of a row keeps it.
TEST_F(Components, EveryStoredOptionNeedsOneControlOfItsKind)
{
    using Unbound = std::vector<std::string_view>;
    struct Case {
        const char *Fault;
        const char *Skip;                              // the row the fixture leaves out
        std::function<QWidget *(QWidget &Root)> Extra; // a further control, bound after the rest
        Unbound Missing;
        const char *Logged;
    };
    const Case cases[] = {
        {"no control",
         "ckShowConnectionsActivity",
         nullptr,
         {"ckShowConnectionsActivity"},
         "the stored option \"ckShowConnectionsActivity\" has no control"},
        {"another kind",
         "edSyncOffset",
         [](QWidget &Root) { return new QLineEdit(QStringLiteral("0"), &Root); },
         {"edSyncOffset"},
         "\"edSyncOffset\" is not of its kind _Value"},
        {"no row",
         "",
         [](QWidget &Root) { return new QCheckBox(&Root); },
         {},
         "the control \"ckNoSuchOption\" is bound as a stored option"},
        {"twice",
         "",
         [](QWidget &Root) { return new QCheckBox(&Root); },
         {},
         "the stored option \"ckWin2KComp\" has a second control"},
    };
    const std::map<std::string, QString> extraName = {
        {"another kind", "edSyncOffset"}, {"no row", "ckNoSuchOption"}, {"twice", "ckWin2KComp"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Fault);
        LoggedLines logged;
        OptionFixture f(c.Skip);
        QWidget *extra = nullptr;
        if (c.Extra) {
            extra = c.Extra(f.Root);
            extra->setObjectName(extraName.at(c.Fault));
            f.Options.Bind(extra);
        }
        EXPECT_EQ(f.Options.CheckEveryRowBound(), c.Missing);
        EXPECT_TRUE(logged.WaitFor(c.Logged));
        // Loading and saving go on for every other row and leave the stray control alone.
        RegWriteBool(reg::General, "ckWin2KComp_Checked", true);
        for (const reg::OptionControl &row : reg::OptionControls)
            f.Options.LoadControl(row);
        EXPECT_TRUE(f.Get<QCheckBox>("ckWin2KComp")->isChecked());
        if (auto *box = qobject_cast<QCheckBox *>(extra)) {
            EXPECT_FALSE(box->isChecked());
        }
        for (std::string_view name : c.Missing)
            EXPECT_FALSE(std::any_of(f.Fired.begin(), f.Fired.end(),
                                     [&](const auto &Fired) { return Fired.first == name; }));
    }
}

TEST_F(Components, LoadsOfWrongKindsOrOutOfRangeKeepTheControlsState)
{
    OptionFixture f;
    RegWriteInteger(reg::General, "edSyncSensitivity_Value", 5);  // a dword, not a float
    RegWriteString(reg::General, "cbOPTPriority_ItemIndex", "3"); // a string
    RegWriteInteger(reg::General, "rgCapFileType_ItemIndex", 7);  // no such item
    RegWriteInteger(reg::General, "ckVSTOnlyActive_Checked", 5);  // any non-zero is true
    LoadRxSpinEdit(f.Get<QSpinBox>("edSyncSensitivity"), false);
    LoadComboBox(f.Get<QComboBox>("cbOPTPriority"), false);
    LoadRadioGroup(f.Get<TRadioGroup>("rgCapFileType"), false);
    LoadCheckBox(f.Get<QCheckBox>("ckVSTOnlyActive"), false);
    EXPECT_EQ(f.Get<QSpinBox>("edSyncSensitivity")->value(), 2);
    EXPECT_EQ(f.Get<QComboBox>("cbOPTPriority")->currentIndex(), 1);
    EXPECT_EQ(f.Get<TRadioGroup>("rgCapFileType")->ItemIndex(), -1);
    EXPECT_TRUE(f.Get<QCheckBox>("ckVSTOnlyActive")->isChecked());
    EXPECT_TRUE(f.Fired.empty()); // no FireEvent, no handler
}

TEST_F(Components, SetButtonDownAndClickRunsTheHandlerEveryTime)
{
    QToolButton lock;
    lock.setCheckable(true);
    std::vector<bool> clicks;
    QObject::connect(&lock, &QToolButton::clicked, [&](bool on) { clicks.push_back(on); });
    int toggles = 0;
    QObject::connect(&lock, &QToolButton::toggled, [&] { ++toggles; });
    TfmProp::SetButtonDownAndClick(&lock, true);
    TfmProp::SetButtonDownAndClick(&lock, true);
    TfmProp::SetButtonDownAndClick(&lock, false);
    EXPECT_EQ(clicks, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(lock.isChecked());
    EXPECT_EQ(toggles, 0); // only the click handler runs
}

TEST_F(Components, SigtermIsHandledAsExitOnTheMainThread)
{
    int exits = 0;
    {
        TExitRequests requests([&] { ++exits; });
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(exits, 1, 60000);
        ::kill(::getpid(), SIGTERM);
        ::kill(::getpid(), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(exits >= 2, 60000);
    }
}

} // namespace
} // namespace orvane
