// The panel under the pages: timecodes and play controls.
#pragma once

#include <QWidget>

namespace orvane {

class TMainBottomPanel : public QWidget {
public:
    explicit TMainBottomPanel(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("paMainBottom"));
    }
};

} // namespace orvane
