// The connections page: the connected clients in the list VST, the Ext radio column that
// picks the connection the device follows, the activity flashes, and the list's options.
// Bind hands it the connections host; the page forwards its controls to the host's list.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QModelIndex;
class QRadioButton;
class QPushButton;
class QTableView;
class QToolButton;

namespace orvane {

class TOptionBindings;

class TConnectionsHost;
class TConnectionTableModel;

class TConnectionsPage : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TConnectionsPage(TOptionBindings &Options, QWidget *Parent = nullptr);
    ~TConnectionsPage() override;

    // Shows the host's list and forwards the controls to it; the host outlives the page's
    // use of it (Unbind before the host goes).
    void Bind(TConnectionsHost &Host);
    void Unbind();
    TConnectionTableModel *Model() { return FModel.get(); }

    QTableView *VST = nullptr;
    QWidget *paConnOptions = nullptr;
    QCheckBox *ckAutoSelLastNewCon = nullptr;
    QCheckBox *ckAutoSelLastActiveCon = nullptr;
    QRadioButton *ckAutoSelSeeking = nullptr;
    QRadioButton *ckAutoSelPlaying = nullptr;
    QCheckBox *ckVSTOnlyActive = nullptr;
    QPushButton *buVSTHide = nullptr;
    QPushButton *buVSTShow = nullptr;
    QToolButton *buShowConnOptions = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ApplyVisibility();
    void ShowListOptions();

    TConnectionsHost *FHost = nullptr;
    std::unique_ptr<TConnectionTableModel> FModel;
};

} // namespace orvane
