// A page control whose tabs are latching buttons. The buttons wrap into further rows when the
// control is too narrow for them in one, so no caption is ever cut off.
#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;
class QLayout;
class QToolButton;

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

// Makes Button one of the window's page buttons: those that show a page, and the latching
// buttons drawn like them. The chosen one stands out clearly; the focused one wears a thicker
// border. The look is a style sheet on each such button alone: one on the whole window would
// have every control of it polished, measured and painted through the sheet.
void MakePageButton(QToolButton *Button);
// Applies the style sheets under Top anew: a sheet takes another palette only then.
void ReapplyStyleSheets(QWidget *Top);

} // namespace orvane
