// The options tab "Capture": the capture file type, and where captured files go.
#pragma once

#include "panel/BrwsFldr.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace orvane {

class TOptionBindings;

class TRadioGroup;

class TOptCapturePage : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TOptCapturePage(TOptionBindings &Options, QWidget *Parent = nullptr);

    // The folder button of edDefCapFolder.
    void edDefCapFolderButtonClick();

    TRadioGroup *rgCapFileType;
    QPlainTextEdit *meCapFileType; // the hint of the chosen type, read-only
    QLineEdit *edDefCapFolder;
    QLineEdit *edDefCapName;
    TBrowseForFolder *odDVCapFolder;
};

} // namespace orvane
