// The "DV" page: tape-transport commands and capture.
#pragma once

#include <QWidget>

namespace orvane {

class TControlDVPage : public QWidget {
public:
    explicit TControlDVPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsControlDV"));
    }
};

} // namespace orvane
