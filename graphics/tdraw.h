#pragma once
// The scratch surface: draws on the main window's hidden scratch picture
// (a QImage, 15 twips a pixel), as the screen surface's plain path does,
// never anti-aliased and never scaled. The shadow stage draws a box's shape
// here before turning it into a soft shadow. It carries only the geometric
// members: the text members and ScaleWidth/ScaleHeight raise SurfaceError.
#include "graphics/image_surface.h"

namespace rf {

class clsTDraw : public clsImageSurface
{
public:
    // `scratch` stays owned by the main window and must outlive the surface.
    explicit clsTDraw(QImage *scratch, float twipsPerPixelX = 15, float twipsPerPixelY = 15);
    ~clsTDraw() override;

    QString ClassName() const override { return QStringLiteral("clsTDraw"); }

    // Drops the reference to the scratch picture.
    void Release() { m_target = nullptr; }
};

} // namespace rf
