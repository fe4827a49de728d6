// The row above the pages: the window's own buttons.
#pragma once

#include "panel/OptionBindings.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

namespace orvane {

class TTopBar : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TTopBar(TOptionBindings &Options, QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("paTop"));
        Layout = new QHBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->addStretch(1);
        buOnTop = new QToolButton(this);
        buOnTop->setObjectName(QStringLiteral("buOnTop"));
        buOnTop->setText(QStringLiteral("Stay on top"));
        Options.Bind(buOnTop); // latching
        Layout->addWidget(buOnTop);
        buHide = new QToolButton(this);
        buHide->setObjectName(QStringLiteral("buHide"));
        buHide->setText(QStringLiteral("Hide"));
        Layout->addWidget(buHide);
    }

    QHBoxLayout *Layout; // the output switch goes at its left end
    QToolButton *buOnTop;
    QToolButton *buHide;
};

} // namespace orvane
