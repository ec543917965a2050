#pragma once
// The smaller handlers round the page: the 200 ms pointer check, wheel
// scrolling, the page's size grip, the dock strip's size changes and files
// dropped on the page (picture files become boxes that name them).
#include <QObject>
#include <QStringList>

class Form1;

class CanvasHandlers : public QObject
{
    Q_OBJECT

public:
    explicit CanvasHandlers(Form1 &form);
    void Install();

    Q_INVOKABLE void CursorCheck_Timer();
    // One wheel notch; bDown true for a notch towards the user.
    Q_INVOKABLE void Rueda_WheelMove(bool bDown);
    // X, Y in twips inside the grip.
    Q_INVOKABLE void sizeg_MouseDown(int Button, int Shift, float X, float Y);
    Q_INVOKABLE void sizeg_MouseMove(int Button, int Shift, float X, float Y);
    Q_INVOKABLE void sizeg_MouseUp(int Button, int Shift, float X, float Y);
    // The first file of the dropped list, at X, Y page twips; an empty list
    // (no files were dropped) only redraws.
    Q_INVOKABLE void cont_OLEDragDrop(const QStringList &files, float X, float Y);

    // The last three letters (lower case) of the picture files a drop turns
    // into boxes.
    static const QStringList &PictureExtensions();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form1 &m_form;
    int m_wheelRest = 0;
};
