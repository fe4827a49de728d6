// The options tab "Custom Commands": the command lists.
#pragma once

#include <QWidget>

namespace orvane {

class TOptCmdPage : public QWidget {
public:
    explicit TOptCmdPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptCmd"));
    }
};

} // namespace orvane
