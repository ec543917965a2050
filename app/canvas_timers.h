#pragma once
// The smaller handlers round the page: the 200 ms pointer check, wheel
// scrolling, the page's size grip, the dock strip's size changes and files
// dropped on the page (picture files become boxes that name them). What
// only the window does they ask of a CanvasHost (app/canvas_host.h).
#include <QObject>
#include <QStringList>

#include <memory>

class CanvasHost;

namespace rf {
class Document;
}

class CanvasHandlers : public QObject
{
    Q_OBJECT

public:
    // The handlers over a window's side kept by the caller; `parent` owns
    // them.
    CanvasHandlers(QObject *parent, rf::Document &doc, CanvasHost &host);
    // The same over a window's side they keep.
    CanvasHandlers(QObject *parent, rf::Document &doc, std::unique_ptr<CanvasHost> host);
    ~CanvasHandlers() override;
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
    std::unique_ptr<CanvasHost> m_ownHost;  // the main window's side, when it made them
    rf::Document &m_doc;
    CanvasHost &m_host;
    int m_wheelRest = 0;
};
