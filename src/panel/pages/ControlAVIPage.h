// The "AVI file" page: playback of the open DV AVI file.
#pragma once

#include <QWidget>

namespace orvane {

class TControlAVIPage : public QWidget {
public:
    explicit TControlAVIPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsControlAVI"));
    }
};

} // namespace orvane
