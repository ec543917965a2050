#pragma once
// A drawing surface as a value by name: the main window's `cCont` and
// `cTemp` handed to plug-ins and back into the members that take a surface
// (`Disp`). It forwards the member set of the surface it stands for; a text
// member that the surface does not carry (the scratch surface) answers
// error 438.
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace rf {

class clsSurface;

class SurfaceObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int DrawWidth READ DrawWidth WRITE setDrawWidth)
    Q_PROPERTY(int DrawStyle READ DrawStyle WRITE setDrawStyle)
    Q_PROPERTY(qint32 FillColor READ FillColor WRITE setFillColor)
    Q_PROPERTY(int FillStyle READ FillStyle WRITE setFillStyle)
    Q_PROPERTY(float CurrentX READ CurrentX WRITE setCurrentX)
    Q_PROPERTY(float CurrentY READ CurrentY WRITE setCurrentY)
    Q_PROPERTY(qint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(float FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
    Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE setFontStrikethru)
    Q_PROPERTY(bool FontTransparent READ FontTransparent WRITE setFontTransparent)
    Q_PROPERTY(float ScaleWidth READ ScaleWidth)
    Q_PROPERTY(float ScaleHeight READ ScaleHeight)
public:
    // `surface` gives the surface each time it is used (made on first use by
    // its owner); the object is a child of `owner` named `name`.
    SurfaceObject(QObject *owner, const QString &name, std::function<clsSurface *()> surface);

    clsSurface *Surface() const;
    // When set, the drawing members (DLine, DCircle, DPolygon, DPrint) draw
    // only while it answers true (a printer surface whose job has ended
    // keeps its measures readable but draws nowhere).
    void SetDrawGate(std::function<bool()> canDraw) { m_canDraw = std::move(canDraw); }

    Q_INVOKABLE QString ClassName() const;
    Q_INVOKABLE void DLine(float x1, float y1, float x2, float y2, qint32 lColor,
                           const QString &sStyle = QString());
    Q_INVOKABLE void DCircle(float x1, float y1, float Radio, qint32 lColor,
                             const QVariant &aStart = QVariant(), const QVariant &aEnd = QVariant(),
                             const QVariant &aRel = QVariant());
    // Points as a list of numbers, x and y alternating, screen pixels.
    Q_INVOKABLE void DPolygon(const QVariantList &lpPoints, qint32 lCount, qint32 hColor);
    Q_INVOKABLE void DPrint(const QString &sText);
    Q_INVOKABLE float TextWidth(const QString &sText) const;
    Q_INVOKABLE float TextHeight(const QString &sText) const;

    int DrawWidth() const;
    void setDrawWidth(int v);
    int DrawStyle() const;
    void setDrawStyle(int v);
    qint32 FillColor() const;
    void setFillColor(qint32 v);
    int FillStyle() const;
    void setFillStyle(int v);
    float CurrentX() const;
    void setCurrentX(float v);
    float CurrentY() const;
    void setCurrentY(float v);
    qint32 ForeColor() const;
    void setForeColor(qint32 v);
    QString FontName() const;
    void setFontName(const QString &v);
    float FontSize() const;
    void setFontSize(float v);
    bool FontBold() const;
    void setFontBold(bool v);
    bool FontItalic() const;
    void setFontItalic(bool v);
    bool FontUnderline() const;
    void setFontUnderline(bool v);
    bool FontStrikethru() const;
    void setFontStrikethru(bool v);
    bool FontTransparent() const;
    void setFontTransparent(bool v);
    float ScaleWidth() const;
    float ScaleHeight() const;

private:
    // The surface; error 91 when its owner has none.
    clsSurface &S() const;

    bool CanDraw() const { return !m_canDraw || m_canDraw(); }

    std::function<clsSurface *()> m_surface;
    std::function<bool()> m_canDraw;
};

} // namespace rf
