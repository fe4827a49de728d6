// The help tab "Help": where to get the program, the help contents, the forum and support.
#pragma once

#include "panel/HelpText.h"
#include "panel/pages/LinkLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

class THelpPage : public QWidget {
public:
    explicit THelpPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsGoHelp"));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(12, 10, 12, 10);
        v->setSpacing(12);

        auto *download = new QHBoxLayout;
        // No spacing, so the note and the link after it read as one line of text.
        download->setSpacing(0);
        Label55 = Note(QStringLiteral("Label55"), help::DownloadNote);
        download->addWidget(Label55);
        // The link shows the address that WebAddress gives for the web-site tag, and the tag
        // itself is kept beside it in the "Tag" property.
        Label56 = new TLinkLabel(QStringLiteral("Label56"),
                                 QString::fromLatin1(WebAddress(help::WebSiteTag).c_str()), this);
        Label56->setProperty("Tag", help::WebSiteTag);
        Label56->setToolTip(QString::fromLatin1(help::OpenWebSiteHint));
        download->addWidget(Label56);
        download->addStretch(1);
        v->addLayout(download);

        auto *contents = new QHBoxLayout;
        SpeedButton1 = new QPushButton(QString::fromLatin1(help::ShowHelpContents), this);
        SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
        contents->addWidget(SpeedButton1);
        contents->addStretch(1);
        v->addLayout(contents);

        Label57 = Note(QStringLiteral("Label57"), help::ForumNote);
        // Wraps so the long forum note fits the page width instead of widening it.
        Label57->setWordWrap(true);
        v->addWidget(Label57);

        auto *support = new QHBoxLayout;
        support->setSpacing(0);
        Label59 = Note(QStringLiteral("Label59"), help::SupportNote);
        support->addWidget(Label59);
        Label60 = new TLinkLabel(QStringLiteral("Label60"),
                                 QString::fromLatin1(help::SupportAddress), this);
        Label60->setToolTip(QString::fromLatin1(help::CopyHint));
        support->addWidget(Label60);
        support->addStretch(1);
        v->addLayout(support);
        // The final stretch keeps every row at the top when the page is taller than its content.
        v->addStretch(1);

        // The clipboard goes through this edit, never shown.
        edClb = new QLineEdit(this);
        edClb->setObjectName(QStringLiteral("edClb"));
        edClb->hide();
    }

    // The controls are public so that the window can wire them; the page itself connects no signal
    // and sets no OnClick.
    QLabel *Label55, *Label57, *Label59;
    TLinkLabel *Label56, *Label60;
    QPushButton *SpeedButton1;
    QLineEdit *edClb;

private:
    // Makes a named note label in plain text, so help strings are never parsed as rich text; the
    // page is its parent.
    QLabel *Note(const QString &Name, const char *Text)
    {
        auto *l = new QLabel(QString::fromLatin1(Text), this);
        l->setObjectName(Name);
        l->setTextFormat(Qt::PlainText);
        return l;
    }
};

} // namespace orvane
