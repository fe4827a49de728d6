// The options tab "General": the process priority, the special AVI name pattern and whether
// the connections' activity flashes are drawn.
#pragma once

#include "panel/MainShell.h"
#include "panel/OptionBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

// Lays out three option groups and binds each control to the stored options as it is created. The
// page itself holds nothing but its widget pointers.
class TOptGeneralPage : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TOptGeneralPage(TOptionBindings &Options, QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptGeneral"));
        auto *layout = new QVBoxLayout(this);
        auto *form = new QFormLayout;
        // Fields keep their natural width, so the priority combo is not stretched across the form.
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        cbOPTPriority = new QComboBox(this);
        cbOPTPriority->setObjectName(QStringLiteral("cbOPTPriority"));
        // A string_view need not end in a null, so its length is passed explicitly.
        for (std::string_view item : PriorityItems)
            cbOPTPriority->addItem(QString::fromLatin1(item.data(), qsizetype(item.size())));
        // The items are added first, so the combo already holds every entry when Bind runs.
        Options.Bind(cbOPTPriority);
        form->addRow(QStringLiteral("Orvane process priority"), cbOPTPriority);
        layout->addLayout(form);

        auto *spAvi = new QGroupBox(QStringLiteral("Default Special AVI file name"), this);
        auto *spAviLayout = new QVBoxLayout(spAvi);
        auto *nameRow = new QHBoxLayout;
        edDefSpAviName = new QLineEdit(spAvi);
        edDefSpAviName->setObjectName(QStringLiteral("edDefSpAviName"));
        Options.Bind(edDefSpAviName);
        nameRow->addWidget(edDefSpAviName);
        // The extension is shown as fixed text; the editor holds only the part of the name before
        // it.
        nameRow->addWidget(new QLabel(QStringLiteral(".avi"), spAvi));
        nameRow->addStretch(1);
        spAviLayout->addLayout(nameRow);
        laHintSpAviName = new QLabel(QStringLiteral("* - DV file name without extension"), spAvi);
        laHintSpAviName->setObjectName(QStringLiteral("laHintSpAviName"));
        spAviLayout->addWidget(laHintSpAviName);
        // Side by side: the editor options below need the page's height.
        auto *row = new QHBoxLayout;
        // Both groups have a stretch of 1, so they share the row's width equally.
        row->addWidget(spAvi, 1);

        auto *cpu = new QGroupBox(QStringLiteral("Uncheck to reduce CPU usage"), this);
        auto *cpuLayout = new QVBoxLayout(cpu);
        ckShowConnectionsActivity = new QCheckBox(QStringLiteral("Show connections activity"), cpu);
        ckShowConnectionsActivity->setObjectName(QStringLiteral("ckShowConnectionsActivity"));
        Options.Bind(ckShowConnectionsActivity);
        cpuLayout->addWidget(ckShowConnectionsActivity);
        cpuLayout->addStretch(1);
        row->addWidget(cpu, 1);
        layout->addLayout(row);
        // The trailing stretch keeps the groups at the top of the page.
        layout->addStretch(1);
    }

    QComboBox *cbOPTPriority;
    QLineEdit *edDefSpAviName;
    QLabel *laHintSpAviName;
    QCheckBox *ckShowConnectionsActivity;
};

} // namespace orvane
