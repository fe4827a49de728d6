// The help tab "About": the program's icon and the about text with its version line.
#pragma once

#include "panel/HelpText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

// The page and its labels carry object names, so that lookups by name such as the main window's
// findChild calls can find them.
class TAboutPage : public QWidget {
public:
    explicit TAboutPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsAbout"));
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(12, 10, 12, 10);
        h->setSpacing(16);
        Image1 = new QLabel(this);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setPixmap(QIcon(QStringLiteral(":/orvane/orvane.png")).pixmap(64, 64));
        Image1->setAlignment(Qt::AlignTop);
        h->addWidget(Image1);
        // The label starts with the plain about text; ShowVersionInAbout later reads this text
        // back and sets it again with the version added, which plain text format keeps unchanged.
        laAbout = new QLabel(QString::fromLatin1(help::AboutText), this);
        laAbout->setObjectName(QStringLiteral("laAbout"));
        laAbout->setTextFormat(Qt::PlainText);
        laAbout->setWordWrap(true);
        laAbout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        laAbout->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Stretch 1 gives the text all spare width; the icon keeps its own.
        h->addWidget(laAbout, 1);
    }

    QLabel *Image1;
    QLabel *laAbout;
};

} // namespace orvane
