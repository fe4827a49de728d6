// The playback options of the options tab "General": the group "Editor options" and
// "Windows 2000 compatibility".
#pragma once

#include "panel/OptionBindings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvane {

// A plain widget whose controls are public members: the "Editor options" group sits above the
// compatibility box, with no outer margins.
class TEditorOptionsBox : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TEditorOptionsBox(TOptionBindings &Options, QWidget *Parent = nullptr)
        : QWidget(Parent)
    {
        setObjectName(QStringLiteral("paEditorOptions"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        gbEditorOptions = new QGroupBox(QStringLiteral("Editor options"), this);
        gbEditorOptions->setObjectName(QStringLiteral("gbEditorOptions"));
        auto *grid = new QGridLayout(gbEditorOptions);
        // This box and the caption under it span grid columns 0 to 3.
        ckShowRewindWhenStop =
            new QCheckBox(QStringLiteral("Show 'Rewind when stop' checkbox"), gbEditorOptions);
        ckShowRewindWhenStop->setObjectName(QStringLiteral("ckShowRewindWhenStop"));
        Options.Bind(ckShowRewindWhenStop);
        grid->addWidget(ckShowRewindWhenStop, 0, 0, 1, 4);
        grid->addWidget(
            new QLabel(QStringLiteral("When 'Rewind when stop' is checked:"), gbEditorOptions), 1,
            0, 1, 4);
        // Each spin box is created and bound in one step; the result of Options.Bind is kept as
        // the field.
        edRewindWhenStopSkip = Options.Bind(Spin("edRewindWhenStopSkip"));
        edRewindWhenStopJump = Options.Bind(Spin("edRewindWhenStopJump"));
        grid->addWidget(Label("Max number of frames\nto skip before rewind", edRewindWhenStopSkip),
                        2, 0);
        grid->addWidget(edRewindWhenStopSkip, 2, 1);
        grid->addWidget(Label("Number of frames\nto jump after rewind", edRewindWhenStopJump), 2,
                        2);
        grid->addWidget(edRewindWhenStopJump, 2, 3);
        // Column 4 takes the spare width, which keeps the labels and spin boxes packed to the
        // left.
        grid->setColumnStretch(4, 1);
        layout->addWidget(gbEditorOptions);
        ckWin2KComp = new QCheckBox(QStringLiteral("Windows 2000 compatibility"), this);
        ckWin2KComp->setObjectName(QStringLiteral("ckWin2KComp"));
        Options.Bind(ckWin2KComp);
        layout->addWidget(ckWin2KComp);
    }

    QGroupBox *gbEditorOptions;
    QCheckBox *ckShowRewindWhenStop;
    QSpinBox *edRewindWhenStopSkip;
    QSpinBox *edRewindWhenStopJump;
    QCheckBox *ckWin2KComp;

private:
    // A two-line label of Spin; a screen reader reads it on one line as Spin's name.
    QLabel *Label(const char *Text, QSpinBox *Spin)
    {
        auto *label = new QLabel(QString::fromLatin1(Text), gbEditorOptions);
        label->setBuddy(Spin);
        // The accessible name is the label with its line break turned into a space, e.g. "Max
        // number of frames to skip before rewind".
        Spin->setAccessibleName(label->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return label;
    }

    QSpinBox *Spin(const char *Name)
    {
        // Created with this widget as parent; adding it to the group box's grid reparents it into
        // the group.
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(Name));
        // Both frame counts are limited to 0..10.
        s->setRange(0, 10);
        return s;
    }
};

} // namespace orvane
