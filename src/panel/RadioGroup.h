// A titled group of radio buttons with one item index (-1: none chosen).
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace orvane {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent = nullptr);

    int ItemIndex() const;
    // -1 or an index out of range clears the choice. Emits nothing.
    void SetItemIndex(int Index);

signals:
    // The user chose an item (also the one already chosen).
    void OnClick();

private:
    QButtonGroup *FGroup;
};

} // namespace orvane
