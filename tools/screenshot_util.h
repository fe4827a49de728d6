// What both screenshot tools share: letting the window settle, writing one PNG, the output
// folder and the window's options for a scratch start. Header-only: each tool is one file.
#pragma once

#include "panel/OrvaneApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace orvane::tools {

// Runs the event loop for Ms milliseconds, so layouts, timers and posted messages settle.
inline void Run(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Writes Window as Folder/Name.png and prints its path; false (with a message) on failure.
inline bool Shoot(QWidget &Window, const QDir &Folder, const QString &Name, int SettleMs = 100)
{
    Run(SettleMs);
    const QString file = Folder.filePath(Name + ".png");
    if (!Window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The output folder, made when missing; false (with a message) when it cannot be made.
inline bool OutputFolder(const char *Path, QDir &Folder)
{
    Folder = QDir(QString::fromLocal8Bit(Path));
    if (!Folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", Path);
        return false;
    }
    return true;
}

// The window shown at start, with a filter catalog nobody registered anything in.
inline TOrvaneApp::Options ScratchWindowOptions()
{
    TOrvaneApp::Options options;
    options.Params = {"/show"};
    options.FilterCatalog =
        QDir::temp().filePath(QStringLiteral("orvane-no-catalog")).toStdString();
    return options;
}

} // namespace orvane::tools
