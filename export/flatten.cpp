#include "export/flatten.h"

#include "export/bitmap_export.h"
#include "graphics/fittext.h"
#include "graphics/surface.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <vector>

namespace rf {

void PintarCuadros(const Document &doc, clsSurface &Disp, const FlattenHost &hooks)
{
    const int last = doc.UBound();
    for (int i = 0; i <= last; ++i) {
        const BoxData &b = doc.Box(i);
        Disp.setFontTransparent(true);
        Disp.setFontName(b.FontName);
        Disp.setFontBold(b.FontBold);
        Disp.setFontItalic(b.FontItalic);
        Disp.setFontUnderline(b.FontUnderline);
        Disp.setFontStrikethru(b.FontStrikethru);
        Disp.setFontSize(float(b.FontSize));
        Disp.setForeColor(b.ForeColor);

        Disp.setFontTransparent(true);
        if (!b.TRANSPARENT && !b.UsePicture)
            hooks.DibujarForma(Disp, b.Shape, b.BackColor, b.Left, b.Top, b.Width, b.Height);

        Disp.setFontTransparent(true);
        if (b.Caption.isEmpty() || b.UsePicture)
            continue;
        const modAdvSh::ShapeTextRect r = modAdvSh::GetShapeTextRect(doc, i);
        const int32_t align = modTextFit::MapTextAlign(b.Alignment);
        modTextFit::FitText(Disp, b.Caption, align, b.Left + r.x, b.Top + r.y, b.Margin, r.width, r.height,
                            b.AutoSize ? -1 : int(b.FontSize));
    }
}

bool PonerImagenPortapapeles(const QImage &image, QString *error)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QClipboard *clip = app ? QGuiApplication::clipboard() : nullptr;
    if (!clip) {
        if (error)
            *error = QStringLiteral("There is no clipboard.");
        return false;
    }
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to place on the clipboard.");
        return false;
    }
    // The clipboard is not cleared first: what it holds in other formats
    // stays beside the new picture.
    auto *data = new QMimeData;
    if (const QMimeData *old = clip->mimeData()) {
        for (const QString &format : old->formats()) {
            if (format.startsWith(QLatin1String("image/")) || format == QLatin1String("application/x-qt-image"))
                continue;
            data->setData(format, old->data(format));
        }
    }
    data->setImageData(image);
    clip->setMimeData(data);
    return true;
}

bool GuardarBitmap(const Document &doc, const QString &FileName, clsSurface *Disp, int PrintOr,
                   bool ForPrint, const FlattenHost &hooks, QString *error)
{
    clsSurface *D = Disp;
    if (!D)
        D = hooks.ScreenSurface();
    if (PrintOr == 0)
        hooks.RedibujarTodo(D, true, ForPrint ? 88 : 0, false);
    if (D)
        PintarCuadros(doc, *D, hooks);

    if (FileName == QLatin1String(kNoSave))
        return true;
    const QImage page = hooks.PageImage();
    if (FileName == QLatin1String(kClipboardBmp) || FileName == QLatin1String(kClipboardWmf))
        return PonerImagenPortapapeles(page, error);

    const bool ok = WriteBmpFile(FileName, page, error);
    hooks.RedibujarTodo(nullptr, false, 0, false);
    return ok;
}

// ------------------------------------------------------- transient settings

namespace {

struct Kept
{
    const Document *doc;
    const DocumentSettings *settings;
};

std::vector<Kept> &KeptStack()
{
    static std::vector<Kept> stack;
    return stack;
}

}  // namespace

ScopedFlattenSettings::ScopedFlattenSettings(Document &doc) : m_doc(doc), m_saved(doc)
{
    KeptStack().push_back({&doc, &m_saved});
}

ScopedFlattenSettings::~ScopedFlattenSettings()
{
    auto &stack = KeptStack();
    for (auto it = stack.end(); it != stack.begin();) {
        --it;
        if (it->settings == &m_saved) {
            stack.erase(it);
            break;
        }
    }
    // The drawing settings go back; the state of the run (undo level,
    // current path, flags of the print dialog...) keeps what happened
    // meanwhile.
    DocumentSettings back = m_saved;
    const DocumentSettings &now = m_doc;
    back.HTitulo = now.HTitulo;
    back.HFuente = now.HFuente;
    back.HTamano = now.HTamano;
    back.HTituloColor = now.HTituloColor;
    back.HFondoColor = now.HFondoColor;
    back.HFormatH = now.HFormatH;
    back.idioma = now.idioma;
    back.NombreActual = now.NombreActual;
    back.NivelUndo = now.NivelUndo;
    back.UltimaRuta = now.UltimaRuta;
    back.ThOperation = now.ThOperation;
    back.lhWnd = now.lhWnd;
    back.LsSp = now.LsSp;
    back.AutoFontSize = now.AutoFontSize;
    back.eMenu = now.eMenu;
    back.eMenuCustomFont = now.eMenuCustomFont;
    back.doPrint = now.doPrint;
    back.isPF = now.isPF;
    back.isPFQual = now.isPFQual;
    back.VersionActual = now.VersionActual;
    static_cast<DocumentSettings &>(m_doc) = back;
}

const DocumentSettings &ScopedFlattenSettings::StoredSettings(const Document &doc)
{
    for (const Kept &k : KeptStack())
        if (k.doc == &doc)
            return *k.settings;  // the outermost guard of this document
    return doc;
}

FlattenHost::~FlattenHost() = default;

void FlattenHooks::RedibujarTodo(clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const
{
    if (OnRedibujarTodo)
        OnRedibujarTodo(Disp, SinCuadricula, NumOpt, SinFondo);
}

void FlattenHooks::DibujarForma(clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                                float sHeight) const
{
    if (OnDibujarForma)
        OnDibujarForma(Disp, sForma, sColor, sx, sy, sWidth, sHeight);
}

clsSurface *FlattenHooks::ScreenSurface() const
{
    return OnScreenSurface ? OnScreenSurface() : nullptr;
}

QImage FlattenHooks::PageImage() const
{
    return OnPageImage ? OnPageImage() : QImage();
}

}  // namespace rf
