// The options tab "Connections": the default sync parameters, which a connection's own
// parameters may replace.
#pragma once

#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <limits>

namespace orvane {

class TOptConnectionsPage : public QWidget {
public:
    explicit TOptConnectionsPage(QWidget *Parent = nullptr) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("tsOptConnections"));
        auto *layout = new QVBoxLayout(this);
        gbDefault = new QGroupBox(QStringLiteral("Default"), this);
        gbDefault->setObjectName(QStringLiteral("gbDefault"));
        auto *form = new QFormLayout(gbDefault);
        edSyncOffset = new QSpinBox(gbDefault);
        edSyncOffset->setObjectName(QStringLiteral("edSyncOffset"));
        edSyncOffset->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        edSyncOffset->setValue(0);
        form->addRow(QStringLiteral("Sync offset, frames"), edSyncOffset);
        edSyncSensitivity = new QSpinBox(gbDefault);
        edSyncSensitivity->setObjectName(QStringLiteral("edSyncSensitivity"));
        edSyncSensitivity->setRange(1, 10);
        edSyncSensitivity->setValue(2);
        form->addRow(QStringLiteral("Sensitivity, frames"), edSyncSensitivity);
        layout->addWidget(gbDefault, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }

    QGroupBox *gbDefault;
    QSpinBox *edSyncOffset;
    QSpinBox *edSyncSensitivity;
};

} // namespace orvane
