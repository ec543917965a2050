#pragma once
// The mouse and the keys of the page `cont` and of the boxes on it. The page
// widget and every box report their events here; this object keeps the
// state of the gesture under way (rubber band, middle-button pan, box drag,
// corner resize, magnet marks), the band shape `sele` and the guide lines
// `mgline(0)`, `mgline(1)`, and asks the window (PageInputHost) for what
// only the window does (redraws, the scroll bars, the pointer, the box
// dialog).
//
// The geometry (band, snapping, magnet, resizing) is model/interaction.
// The main window's by-name handlers (`cont_MouseDown`, `cuadro_mouseDown`
// and the others) forward to the members of the same meaning here.
#include <QList>
#include <QObject>
#include <QPointer>

namespace rf {
class Document;
}

class PageInputHost;
class PageWidget;
class QTimer;
class QWidget;

class PageInput : public QObject
{
    Q_OBJECT
public:
    // Lives beside the page, as its child; connects the page's events, the
    // auto-scroll timer `DocDrag` and the window's own surface.
    PageInput(rf::Document &doc, PageInputHost &host, PageWidget *page, QTimer *docDrag);
    ~PageInput() override;

    // The page (X, Y page twips).
    void PageMouseDown(int Button, int Shift, float X, float Y);
    void PageMouseMove(int Button, int Shift, float X, float Y);
    void PageMouseUp(int Button, int Shift, float X, float Y);
    void PageKeyDown(int KeyCode, int Shift);
    void DocDragTick();

    // The boxes (X, Y twips inside box `Index`).
    void BoxMouseDown(int Index, int Button, int Shift, float X, float Y);
    void BoxMouseMove(int Index, int Button, int Shift, float X, float Y);
    void BoxMouseUp(int Index, int Button, int Shift, float X, float Y);
    void BoxKeyDown(int Index, int KeyCode, int Shift);
    void BoxDblClick(int Index);

    // The magnet's guide line and mark for one axis (VoH True: the
    // horizontal line of a vertical snap).
    void ShowMagnet(bool VoH, bool snapped, int nearest, double target);

    // The gesture under way.
    bool Banding() const { return m_banding; }
    bool Panning() const { return m_panning; }
    bool DraggingBoxes() const { return m_draggingBoxes; }
    bool ResizingBox() const { return m_resizingBox; }
    int SnapBoxes(int i) const { return m_snapBoxes[i & 1]; }
    QWidget *Sele() const { return m_seleShape; }
    QWidget *Mgline(int i) const { return m_mgline[i & 1]; }

    // Forgets the page's drop shadow on the window's own surface (the page
    // moved or changed size, so it no longer lies behind the page).
    void ClearPageShadow();

private:
    void PaintPageShadow();
    // After a drag grew the page: the dragged box's far edge in view.
    void KeepInView(int Index);

    rf::Document &m_doc;
    PageInputHost &m_host;
    PageWidget *m_page;
    QPointer<QTimer> m_docDrag;
    QWidget *m_seleShape = nullptr;
    QWidget *m_mgline[2] = {nullptr, nullptr};
    QObject *m_shadowPainter = nullptr;

    int m_snapBoxes[2] = {0, 0};
    bool m_banding = false;
    float m_bandX = 0, m_bandY = 0;
    bool m_panning = false;
    int m_panDownX = 0, m_panDownY = 0;  // screen pixels
    int m_panHValue = 0, m_panVValue = 0;
    bool m_draggingBoxes = false;
    bool m_resizingBox = false;
    bool m_dragMoved = false;  // the mouse moved since the press that started the drag
    float m_downX = 0, m_downY = 0;  // twips inside the pressed box
    bool m_pageShadow = false;
    float m_pageShadowRect[4] = {0, 0, 0, 0};  // twips in the client area
};
