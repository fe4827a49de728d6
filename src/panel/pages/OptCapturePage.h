// The options tab "Capture": where captured files go.
#pragma once

#include "panel/BrwsFldr.h"

#include <QLineEdit>
#include <QWidget>

namespace orvane {

class TOptCapturePage : public QWidget {
public:
    explicit TOptCapturePage(QWidget *Parent = nullptr);

    // The folder button of edDefCapFolder.
    void edDefCapFolderButtonClick();

    QLineEdit *edDefCapFolder;
    TBrowseForFolder *odDVCapFolder;
};

} // namespace orvane
