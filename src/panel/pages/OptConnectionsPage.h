// The options tab "Connections": the parameter table VCT, one row per connection name, the
// default sync parameters, which a connection's own parameters may replace, and the info line
// saying which are in force. Bind hands it the connection parameters it shows and edits.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QHeaderView;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace orvane {

class TOptionBindings;

class TConnectionParameters;
class TConnectionParamsModel;

// The width a header section needs to show its caption whole.
int HeaderCaptionWidth(const QHeaderView &Header, int Section);

class TOptConnectionsPage : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TOptConnectionsPage(TOptionBindings &Options, QWidget *Parent = nullptr);
    ~TOptConnectionsPage() override;

    // SelectedName gives the selected connection's Name, or nothing. Unbind before the
    // parameters go.
    void Bind(TConnectionParameters &Params,
              std::function<std::optional<std::string>()> SelectedName);
    void Unbind();
    TConnectionParamsModel *Model() { return FModel.get(); }

    QTableView *VCT = nullptr;
    QPushButton *buVCT_DelCmd = nullptr;
    QGroupBox *gbDefault = nullptr;
    QSpinBox *edSyncOffset = nullptr;
    QSpinBox *edSyncSensitivity = nullptr;
    QLabel *edDVCustomInfo = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The columns at their design widths where the table is wide enough; in a narrower table
    // they shrink in proportion, never below their captions, so that every column stays in
    // view. Once the user has sized a column, the widths are the user's.
    void FitColumns();

    std::unique_ptr<TConnectionParamsModel> FModel;
    bool FFitting = false;
    bool FUserSized = false;
};

} // namespace orvane
