// The options tab "Hot Key": the On/Off hot key. The check boxes and the key list only compose
// a new value; they never show the stored one.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

// Builds widgets only. The key list starts empty and nothing here connects Set or Clear, so
// whoever holds the page fills cbHkKey and handles both buttons.
class TOptHotKeyPage : public QWidget {
public:
    explicit TOptHotKeyPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptHotKey"));
        auto *outer = new QVBoxLayout(this);
        auto *group = new QGroupBox(QStringLiteral("On/Off button"), this);
        auto *grid = new QGridLayout(group);
        auto check = [group](const char *Name, const char *Text) {
            auto *c = new QCheckBox(QLatin1String(Text), group);
            c->setObjectName(QLatin1String(Name));
            return c;
        };
        ckHkCtrl = check("ckHkCtrl", "Ctrl");
        // Ctrl is the only modifier checked at the start.
        ckHkCtrl->setChecked(true);
        ckHkShift = check("ckHkShift", "Shift");
        ckHkAlt = check("ckHkAlt", "Alt");
        ckHkWin = check("ckHkWin", "Win");
        cbHkKey = new QComboBox(group);
        cbHkKey->setObjectName(QStringLiteral("cbHkKey"));
        // The popup shows at most 12 keys before scrolling, and the combo is wide enough for 16
        // characters.
        cbHkKey->setMaxVisibleItems(12);
        cbHkKey->setMinimumContentsLength(16);
        buHkSet = new QPushButton(QStringLiteral("Set"), group);
        buHkSet->setObjectName(QStringLiteral("buHkSet"));
        buHkClear = new QPushButton(QStringLiteral("Clear"), group);
        buHkClear->setObjectName(QStringLiteral("buHkClear"));
        laHkStatus = new QLabel(QStringLiteral("Not assigned"), group);
        laHkStatus->setObjectName(QStringLiteral("laHkStatus"));
        // Plain text keeps key names from being read as rich-text markup.
        laHkStatus->setTextFormat(Qt::PlainText);
        grid->addWidget(ckHkCtrl, 0, 0);
        grid->addWidget(ckHkShift, 0, 1);
        grid->addWidget(ckHkAlt, 0, 2);
        grid->addWidget(ckHkWin, 0, 3);
        // Row 0 holds the four modifiers. The key list spans the same four columns in row 1, and
        // the buttons follow in columns 4 and 5.
        grid->addWidget(cbHkKey, 1, 0, 1, 4);
        grid->addWidget(buHkSet, 1, 4);
        grid->addWidget(buHkClear, 1, 5);
        grid->addWidget(laHkStatus, 2, 0, 1, 6);
        // The empty column 6 takes the spare width, so columns 0 to 5 stay at their natural sizes.
        grid->setColumnStretch(6, 1);
        outer->addWidget(group);
        outer->addStretch(1);
    }

    QCheckBox *ckHkCtrl;
    QCheckBox *ckHkShift;
    QCheckBox *ckHkAlt;
    QCheckBox *ckHkWin;
    QComboBox *cbHkKey;
    QPushButton *buHkSet;
    QPushButton *buHkClear;
    QLabel *laHkStatus;
};

} // namespace orvane
