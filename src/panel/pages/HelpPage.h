// The help tab "Help".
#pragma once

#include <QWidget>

namespace orvane {

class THelpPage : public QWidget {
public:
    explicit THelpPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsGoHelp"));
    }
};

} // namespace orvane
