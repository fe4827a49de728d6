// The help tab "About".
#pragma once

#include <QWidget>

namespace orvane {

class TAboutPage : public QWidget {
public:
    explicit TAboutPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsAbout"));
    }
};

} // namespace orvane
