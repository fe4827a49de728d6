// The help tab "Step by Step".
#pragma once

#include <QWidget>

namespace orvane {

class THelpStepsPage : public QWidget {
public:
    explicit THelpStepsPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsStepByStep"));
    }
};

} // namespace orvane
