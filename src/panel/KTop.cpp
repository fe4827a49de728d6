#include "panel/KTop.h"

#include <QWindow>

namespace orvane {

TKTop::TKTop(QObject *Owner) : FOwner(Owner)
{
    SetKTop(true);
}

TKTop::~TKTop()
{
    SetKTop(false);
}

void TKTop::SetKTop(bool Value)
{
    FKTop = Value;
    auto *form = qobject_cast<QWidget *>(FOwner.data());
    if (!form || !form->isWindow())
        return;
    Qt::WindowFlags flags = form->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, Value);
    // QWidget::setWindowFlags would make a new native window (hiding the window); the flag is
    // given to the existing one instead, or kept for when it is made.
    form->overrideWindowFlags(flags);
    if (QWindow *window = form->windowHandle())
        window->setFlags(flags);
}

} // namespace orvane
