// The options tab "Hot Key": the On/Off hot key.
#pragma once

#include <QWidget>

namespace orvane {

class TOptHotKeyPage : public QWidget {
public:
    explicit TOptHotKeyPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptHotKey"));
    }
};

} // namespace orvane
