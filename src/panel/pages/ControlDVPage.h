// The "DV" page: the thirteen tape-transport buttons, glyph only, in four rows whose order is
// the tab order. Clicks are handed on by Tag (OnDVCmdClick); the window forwards them to its
// TDVTransport, which owns the table of Tags, command codes and modes.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QToolButton;

namespace orvane {

class TControlDVPage : public QWidget {
public:
    explicit TControlDVPage(QWidget *Parent = nullptr);

    // The button of a Tag (1..13), or null.
    QToolButton *DVButton(int Tag) const;

    // A transport button was clicked; its Tag.
    std::function<void(int Tag)> OnDVCmdClick;

    static constexpr int ButtonWidth = 73;
    static constexpr int ButtonHeight = 23;

private:
    std::array<QToolButton *, 13> FButtons{};
};

} // namespace orvane
