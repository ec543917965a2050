#pragma once
// The mouse pointer of the main window: an application pointer value
// (MousePointer) and, for the custom value, one of the custom pointer
// pictures, applied to the window together.
class QWidget;

class WindowPointer
{
public:
    // Application pointer values.
    enum Puntero { PunteroDefault = 0, PunteroHourglass = 11, PunteroSizeAll = 15, PunteroCustom = 99 };
    // Custom pointer images.
    enum class ImagenPuntero { normalcur, resicon, selicon };

    explicit WindowPointer(QWidget &window) : m_window(window) {}

    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int v);
    ImagenPuntero CustomPointerImage() const { return m_customImage; }
    void setCustomPointerImage(ImagenPuntero i);
    // The pointer over the client area (X, Y twips in a client area of
    // W x H twips): the resize picture in its bottom-right corner.
    void Form_MouseMove(float X, float Y, float W, float H);

private:
    void ApplyPointer();

    QWidget &m_window;
    int m_mousePointer = PunteroDefault;
    ImagenPuntero m_customImage = ImagenPuntero::normalcur;
};
