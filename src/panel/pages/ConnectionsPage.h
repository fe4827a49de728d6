// The connections page: the editors connected to the automation interface.
#pragma once

#include <QWidget>

namespace orvane {

class TConnectionsPage : public QWidget {
public:
    explicit TConnectionsPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsConn"));
    }
};

} // namespace orvane
