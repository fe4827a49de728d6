// The anchor of scripts/startup-time.sh: the least a Qt 6 Widgets program does to show a window
// (an application object, one titled top-level widget shown, the event loop).
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt Window"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
