/*
 * Builds a captioned group with one radio button per item, its index as id, and emits OnClick
 * whenever any button is clicked.
 */
#include "panel/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

TRadioGroup::TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent)
    : QGroupBox(Caption, Parent), FGroup(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto *button = new QRadioButton(Items[i], this);
        FGroup->addButton(button, i);
        layout->addWidget(button);
    }
    connect(FGroup, &QButtonGroup::idClicked, this, [this] { emit OnClick(); });
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

// An index with no button, such as -1, unchecks every button, so ItemIndex then returns -1.
void TRadioGroup::SetItemIndex(int Index)
{
    QAbstractButton *button = FGroup->button(Index);
    if (button) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; clearing takes leaving it for a moment.
    FGroup->setExclusive(false);
    for (QAbstractButton *b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
}

} // namespace orvane
