// The options tab "DV Device": the DV device list. The widgets and the model that shows the
// window's TDVDeviceList; a click on a node's radio button goes to the list.
#pragma once

#include "panel/DVDeviceList.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

class QCheckBox;
class QToolButton;
class QTreeView;

namespace orvane {

class TOptionBindings;

class TDVDeviceModel : public QAbstractTableModel {
public:
    explicit TDVDeviceModel(QObject *Parent = nullptr) : QAbstractTableModel(Parent) {}

    // The nodes shown; Reset shows them again.
    void SetList(const TDVDeviceList *List) { FList = List; }
    void Reset();
    std::function<void(int Row)> OnCheckClick;

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    const TDVDeviceList *FList = nullptr;
};

class TOptDVDevicePage : public QWidget {
public:
    // Binds its stored options' controls in Options as it creates them.
    explicit TOptDVDevicePage(TOptionBindings &Options, QWidget *Parent = nullptr);

    QTreeView *VDT;
    TDVDeviceModel *VDTModel;
    QCheckBox *ckVDTShowAllCapDev;
    QToolButton *buVDTRefresh;
};

} // namespace orvane
