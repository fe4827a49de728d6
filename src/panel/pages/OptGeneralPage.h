// The options tab "General": the process priority.
#pragma once

#include "panel/unOrvane_Shell.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

class TOptGeneralPage : public QWidget {
public:
    explicit TOptGeneralPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptGeneral"));
        auto *layout = new QVBoxLayout(this);
        auto *form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        cbOPTPriority = new QComboBox(this);
        cbOPTPriority->setObjectName(QStringLiteral("cbOPTPriority"));
        for (std::string_view item : PriorityItems)
            cbOPTPriority->addItem(QString::fromLatin1(item.data(), qsizetype(item.size())));
        cbOPTPriority->setCurrentIndex(1);
        form->addRow(QStringLiteral("Orvane process priority"), cbOPTPriority);
        layout->addLayout(form);
        layout->addStretch(1);
    }

    QComboBox *cbOPTPriority;
};

} // namespace orvane
