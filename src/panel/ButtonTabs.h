// A page control whose tabs are latching buttons. The buttons wrap into further rows when the
// control is too narrow for them in one, so no caption is ever cut off.
#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;
class QLayout;

namespace orvane {

class TButtonTabs : public QWidget {
    Q_OBJECT
public:
    explicit TButtonTabs(QWidget *Parent = nullptr);

    int addTab(QWidget *Page, const QString &Caption);
    int count() const;
    int currentIndex() const;
    QWidget *currentWidget() const;
    QWidget *widget(int Index) const;
    int indexOf(QWidget *Page) const;
    QString tabText(int Index) const;
    QAbstractButton *tabButton(int Index) const;
    // How much taller than one row of buttons the buttons are when the control is Width wide:
    // a minimum size of one row would squeeze the pages under the further rows.
    int FurtherRowsHeight(int Width) const;

public slots:
    void setCurrentIndex(int Index);
    void setCurrentWidget(QWidget *Page);

signals:
    void currentChanged(int Index);

private:
    QLayout *FButtons;
    QButtonGroup *FGroup;
    QStackedWidget *FPages;
};

} // namespace orvane
