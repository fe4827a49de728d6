// The options tab "Special AVI file": the special AVI generator.
#pragma once

#include <QWidget>

namespace orvane {

class TOptAVIGenPage : public QWidget {
public:
    explicit TOptAVIGenPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptAVIGen"));
    }
};

} // namespace orvane
