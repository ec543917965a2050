#include "export/flatten.h"

#include "export/bitmap_export.h"
#include "graphics/fittext.h"
#include "graphics/surface.h"
#include "render/borders.h"
#include "render/redraw.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>

#include <optional>
#include <utility>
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
        if (!b.TRANSPARENT && !b.UsePicture) {
            hooks.DibujarForma(Disp, b.Shape, b.BackColor, b.Left, b.Top, b.Width, b.Height);
            // As on the screen, the box's border over its shape: a border on
            // the shape's outline would be hidden otherwise.
            render::RedibujarBordeCuadro(doc, Disp, i);
        }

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

namespace {

using render::DrawingSettings;

// The last flattening of a document's screen page and what it was drawn
// from.
struct FlatPage
{
    quint64 revision = 0;
    int numOpt = 0;
    qint64 pageKey = 0;
    DocumentSettings settings;
    qint64 backgroundSize = -1;
    QDateTime backgroundTime;
};

QHash<const Document *, FlatPage> &FlatPages()
{
    static QHash<const Document *, FlatPage> pages;
    return pages;
}

FlatPage StateOf(const Document &doc, int numOpt, qint64 pageKey)
{
    FlatPage f;
    f.revision = doc.Revision();
    f.numOpt = numOpt;
    f.pageKey = pageKey;
    f.settings = DrawingSettings(doc);
    if (!f.settings.ImgFondoRuta.isEmpty()) {
        const QFileInfo info(f.settings.ImgFondoRuta);
        if (info.exists()) {
            f.backgroundSize = info.size();
            f.backgroundTime = info.lastModified();
        }
    }
    return f;
}

bool SameFlatPage(const FlatPage &a, const FlatPage &b)
{
    return a.revision == b.revision && a.numOpt == b.numOpt && a.pageKey == b.pageKey
           && a.backgroundSize == b.backgroundSize && a.backgroundTime == b.backgroundTime
           && a.settings == b.settings;
}

} // namespace

bool GuardarBitmap(const Document &doc, const QString &FileName, clsSurface *Disp, int PrintOr,
                   bool ForPrint, const FlattenHost &hooks, QString *error)
{
    // "nosave" and the clipboard leave the page flattened; a file is
    // written and the page drawn again for the window.
    const auto isMode = [](const QString &name) {
        return name == QLatin1String(kNoSave) || name == QLatin1String(kClipboardBmp)
               || name == QLatin1String(kClipboardWmf);
    };
    clsSurface *D = Disp;
    // The screen page is drawn again below unless PrintOr says otherwise.
    if (!D)
        D = hooks.ScreenSurface(PrintOr == 0);
    const int numOpt = ForPrint ? kRedrawForPrint : kRedrawOrdinary;
    // Only a repaint of the screen page followed by the boxes makes a page
    // that a later flattening can take as it is.
    const bool onScreen = PrintOr == 0 && D && D == hooks.ScreenSurface(true);
    auto &flat = FlatPages();
    const auto last = flat.constFind(&doc);
    const bool reuse = onScreen && last != flat.constEnd()
                       && SameFlatPage(*last, StateOf(doc, numOpt, hooks.PageKey()));
    // A file written from the screen page: the page as it stands (what
    // was left to draw drawn first when the page is not drawn again) is
    // kept, and put back once the file is written. Not for printing: the
    // boxes' faces drawn for print are not the window's.
    const bool toFile = !isMode(FileName);
    std::optional<KeptPageForReader> kept;
    if (toFile && !ForPrint && D && D == hooks.ScreenSurface(true))
        kept.emplace(hooks, PrintOr == 0 && !reuse);
    if (reuse) {
        hooks.RepaintReused(numOpt);
    } else {
        flat.remove(&doc);
        if (PrintOr == 0)
            hooks.RedibujarTodo(D, true, numOpt, false);
        if (D && D == hooks.ScreenSurface(true))
            hooks.BoxesPaintedOverPage(toFile && !(kept && kept->Kept()));
        if (D)
            PintarCuadros(doc, *D, hooks);
        if (onScreen)
            flat.insert(&doc, StateOf(doc, numOpt, hooks.PageImage().cacheKey()));
    }

    if (FileName == QLatin1String(kNoSave))
        return true;
    if (FileName == QLatin1String(kClipboardBmp) || FileName == QLatin1String(kClipboardWmf))
        return PonerImagenPortapapeles(hooks.PageImage(), error);

    // The page's picture is let go before the repaint: held, it would make
    // the repaint copy the whole page.
    const bool ok = WriteBmpFile(FileName, hooks.PageImage(), error);
    flat.remove(&doc);
    if (kept)
        kept->PutBack();
    hooks.RedibujarTodo(nullptr, false, kRedrawOrdinary, false);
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

void FlattenHost::RepaintReused(int NumOpt) const
{
    Q_UNUSED(NumOpt);
}

qint64 FlattenHost::PageKey() const
{
    return PageImage().cacheKey();
}

void FlattenHost::BoxesPaintedOverPage(bool drawnBackAfter) const
{
    Q_UNUSED(drawnBackAfter);
}

bool FlattenHost::KeepPage(bool drawnWhole) const
{
    Q_UNUSED(drawnWhole);
    return false;
}

void FlattenHost::PutPageBack(bool back) const
{
    Q_UNUSED(back);
}

KeptPageForReader::~KeptPageForReader()
{
    if (m_kept)
        m_hooks.PutPageBack(false);
}

void KeptPageForReader::PutBack()
{
    if (std::exchange(m_kept, false))
        m_hooks.PutPageBack(true);
}

}  // namespace rf
