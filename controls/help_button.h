#pragma once
// hP: the small help button of a dialog. One flat push button `b` without a
// caption, showing a question-mark picture, always filling the whole
// control; a click of it raises Click. Dialogs place it as "hp1" and answer
// Click with the main window's help on their topic.
#include <QWidget>

class QPushButton;

class hP : public QWidget
{
    Q_OBJECT

public:
    // `eMenu`: the main window's enhanced menu style is on, so the button
    // takes the enhanced (flat) look from the start.
    explicit hP(QWidget *parent = nullptr, bool eMenu = false);

    QPushButton *b() const { return m_b; }

    // The button's picture: a question mark in a round badge.
    static QPixmap Picture(int size);

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_b = nullptr;
};
