// What both screenshot tools share: letting the window settle, writing one PNG, the output
// folder and the window's options for a scratch start. Header-only: each tool is one file.
#pragma once

#include "panel/OrvaneApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPalette>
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

// The Fusion style with a dark palette, as a desktop with a dark theme gives it.
inline void UseDarkPalette()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xea, 0xea, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    QApplication::setPalette(p);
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
