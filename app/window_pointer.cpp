// The mouse pointer of the main window.
#include "app/window_pointer.h"

#include <QWidget>

void WindowPointer::setMousePointer(int v)
{
    m_mousePointer = v;
    ApplyPointer();
}

// The picture is kept under every pointer value but shows only while m_mousePointer is
// PunteroCustom.
void WindowPointer::setCustomPointerImage(ImagenPuntero i)
{
    m_customImage = i;
    ApplyPointer();
}

void WindowPointer::ApplyPointer()
{
    switch (m_mousePointer) {
    case PunteroHourglass:
        m_window.setCursor(Qt::WaitCursor);
        break;
    case PunteroSizeAll:
        m_window.setCursor(Qt::SizeAllCursor);
        break;
    case PunteroCustom:
        switch (m_customImage) {
        case ImagenPuntero::normalcur: m_window.setCursor(Qt::ArrowCursor); break;
        case ImagenPuntero::resicon: m_window.setCursor(Qt::SizeFDiagCursor); break;
        case ImagenPuntero::selicon: m_window.setCursor(Qt::CrossCursor); break;
        }
        break;
    // Values without a case, PunteroDefault among them, drop the window's own cursor, so Qt shows
    // the one it inherits.
    default:
        m_window.unsetCursor();
        break;
    }
}

void WindowPointer::Form_MouseMove(float X, float Y, float W, float H)
{
    // Both tests are strict: in a 6000 x 4000 area, (5941, 3941) gets the resize picture and
    // (5940, 3941) the arrow.
    if (X > W - 60 && Y > H - 60)
        setCustomPointerImage(ImagenPuntero::resicon);
    else
        setCustomPointerImage(ImagenPuntero::normalcur);
}
