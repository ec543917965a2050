// Form1: document files, undo snapshots, the backup copy and the flattened
// picture. The work is done in docfile/ and export/; the window hands over
// what only it has (its redraw, its page, its progress bar).
#include "app/main_window.h"

#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "docfile/undo.h"
#include "export/bitmap_export.h"
#include "export/flatten.h"
#include "graphics/cont.h"
#include "render/shapes.h"

#include <QProgressBar>

const rf::FlattenHooks &Form1::FlattenHooks()
{
    if (!m_flattenHooks) {
        m_flattenHooks = std::make_unique<rf::FlattenHooks>();
        rf::FlattenHooks &h = *m_flattenHooks;
        h.RedibujarTodo = [this](rf::clsSurface *d, bool g, int n, bool f) { RedibujarTodo(d, g, n, f); };
        h.DibujarForma = [this](rf::clsSurface &d, int s, qint32 c, float x, float y, float w, float hh) {
            rf::render::DibujarForma(*m_doc, d, s, c, x, y, w, hh);
        };
        h.ScreenSurface = [this]() -> rf::clsSurface * { return cCont(); };
        h.PageImage = [this] { return m_cont->Image(); };
    }
    return *m_flattenHooks;
}

const rf::LoadHooks &Form1::LoadHooks()
{
    if (!m_loadHooks) {
        m_loadHooks = std::make_unique<rf::LoadHooks>();
        rf::LoadHooks &h = *m_loadHooks;
        h.RedibujarTodo = [this](int n) { RedibujarTodo(nullptr, false, n, false); };
        h.MoverPagina = [this] { MoveCont(0, AlturaBarras()); };
        h.progreso.Mostrar = [this](int max) {
            m_progreso->setRange(0, std::max(0, max));
            m_progreso->setValue(0);
            m_progreso->setVisible(true);
        };
        h.progreso.Posicion = [this](int pos) {
            m_progreso->setValue(pos);
            m_progreso->repaint();
        };
        h.progreso.Ocultar = [this] { m_progreso->setVisible(false); };
        h.parent = this;
    }
    return *m_loadHooks;
}

std::function<QByteArray(int)> Form1::ThumbnailSource()
{
    return [this](int quality) { return rf::GetThumbnailArray(*m_doc, quality, FlattenHooks()); };
}

void Form1::GuardarEsquema(const QString &FileName, bool SaveThumb)
{
    QString error;
    if (!rf::GuardarEsquema(*m_doc, FileName, SaveThumb, ThumbnailSource(), &error))
        rf::AvisarGuardado(FileName, error, this);
}

void Form1::CargarEsquema(const QString &Ruta, int OptNum)
{
    rf::CargarEsquema(*m_doc, Ruta, OptNum, LoadHooks());
}

void Form1::CrearUndo()
{
    rf::CrearUndo(*m_doc);
}

void Form1::BorrarUndo()
{
    rf::BorrarUndo(*m_doc);
}

void Form1::Undo()
{
    rf::Undo(*m_doc, LoadHooks());
}

void Form1::CopiaSeguridad_Timer()
{
    rf::CopiaSeguridadTick(*m_doc, ThumbnailSource(), this);
}

void Form1::ObtenerCopiaSeguridad()
{
    rf::ObtenerCopiaSeguridad(*m_doc, RecoveredBackupPath(), LoadHooks());
}

bool Form1::GuardarBitmap(const QString &FileName, int PrintOr, bool ForPrint)
{
    return GuardarBitmap(FileName, nullptr, PrintOr, ForPrint);
}

bool Form1::GuardarBitmap(const QString &FileName, rf::clsSurface *Disp, int PrintOr, bool ForPrint)
{
    QString error;
    if (rf::GuardarBitmap(*m_doc, FileName, Disp, PrintOr, ForPrint, FlattenHooks(), &error))
        return true;
    rf::AvisarBitmap(FileName, error, this);
    return false;
}

bool Form1::IsBinary(const QString &FileName) const { return rf::IsBinary(FileName); }
QByteArray Form1::ReadFile(const QString &FileName) const { return rf::ReadFile(FileName); }
bool Form1::SaveFile(const QString &FileName, const QByteArray &byteArray) const
{
    return rf::SaveFile(FileName, byteArray);
}
QByteArray Form1::GetThumbnailBits(const QString &path) const { return rf::GetThumbnailBits(path); }
QImage Form1::GetStdThumbnail(const QString &path) const { return rf::GetStdThumbnail(path); }
QByteArray Form1::GetThumbnailArray(int gtQual) { return rf::GetThumbnailArray(*m_doc, gtQual, FlattenHooks()); }
QString Form1::GenerarMiniatura(const QString &RutaEsquema, bool ObtenerRuta)
{
    return rf::GenerarMiniatura(*m_doc, RutaEsquema, ObtenerRuta, FlattenHooks());
}
QString Form1::ObtenerNombreFichero(const QString &Ruta) const { return rf::ObtenerNombreFichero(Ruta); }
QString Form1::ObtenerRuta(const QString &Ruta) const { return rf::ObtenerRuta(Ruta); }
QString Form1::ObtenerPal(const QString &texto, int Indice) const { return rf::ObtenerPal(texto, Indice); }
QString Form1::SD(const QString &texto) const { return rf::SD(texto); }
bool Form1::CabeTexto(int index)
{
    if (!m_doc->IsValidIndex(index))
        return false;
    QFont windowFont = font();
    return rf::CabeTexto(windowFont, m_doc->Box(index));
}
