// Keeps its owner window above other windows while KTop is set. The window's stay-on-top flag
// is changed in place: the window keeps its native window, its place and its visibility.
#pragma once

#include <QPointer>
#include <QWidget>

namespace orvane {

class TKTop {
public:
    // Sets KTop, as a new component does; an owner that wants otherwise writes false next.
    explicit TKTop(QObject *Owner);
    // Clears KTop. Destroy it while the owner still stands (not from the owner's QObject
    // children clean-up).
    ~TKTop();
    TKTop(const TKTop &) = delete;
    TKTop &operator=(const TKTop &) = delete;

    bool KTop() const { return FKTop; }
    // Applies the value at once, also when it does not change. An owner that is not a window
    // only has the value stored.
    void SetKTop(bool Value);

private:
    QPointer<QObject> FOwner;
    bool FKTop = false;
};

} // namespace orvane
