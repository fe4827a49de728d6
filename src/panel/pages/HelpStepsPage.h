// The help tab "Step by Step": the way to the main job, each step a link to its page.
#pragma once

#include "panel/HelpText.h"
#include "panel/pages/LinkLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

class THelpStepsPage : public QWidget {
public:
    explicit THelpStepsPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsStepByStep"));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(12, 10, 12, 10);
        v->setSpacing(10);
        Label16 = Step(QStringLiteral("Label16"), help::Step1);
        v->addWidget(Label16);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        Label2 = Step(QStringLiteral("Label2"), help::Step2);
        row->addWidget(Label2);
        SpeedButton6 = new QToolButton(this);
        SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
        SpeedButton6->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton));
        SpeedButton6->setAutoRaise(true);
        // The glyph does what "Open" does on the AVI page.
        SpeedButton6->setAccessibleName(QStringLiteral("Open"));
        row->addWidget(SpeedButton6);
        row->addStretch(1);
        v->addLayout(row);
        Label8 = Step(QStringLiteral("Label8"), help::Step3);
        v->addWidget(Label8);
        Label17 = Step(QStringLiteral("Label17"), help::Step4);
        v->addWidget(Label17);
        Label18 = Step(QStringLiteral("Label18"), help::Step6);
        v->addWidget(Label18);
        Label14 = new QLabel(QString::fromLatin1(help::StepsDone), this);
        Label14->setObjectName(QStringLiteral("Label14"));
        Label14->setWordWrap(true);
        v->addWidget(Label14);
        v->addStretch(1);
        auto *bottom = new QHBoxLayout;
        buShowHelp = new QPushButton(QString::fromLatin1(help::ShowHelpContents), this);
        buShowHelp->setObjectName(QStringLiteral("buShowHelp"));
        bottom->addWidget(buShowHelp);
        bottom->addStretch(1);
        v->addLayout(bottom);
    }

    TLinkLabel *Label16, *Label2, *Label8, *Label17, *Label18;
    QLabel *Label14;
    QToolButton *SpeedButton6;
    QPushButton *buShowHelp;

private:
    TLinkLabel *Step(const QString &Name, const char *Caption)
    {
        auto *l = new TLinkLabel(Name, QString::fromLatin1(Caption), this);
        // A link is as wide as its text: a click beside it is not a click on it.
        l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        return l;
    }
};

} // namespace orvane
