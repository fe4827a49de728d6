// The options tab "DV Device": the DV device list.
#pragma once

#include <QWidget>

namespace orvane {

class TOptDVDevicePage : public QWidget {
public:
    explicit TOptDVDevicePage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptDVTransport"));
    }
};

} // namespace orvane
