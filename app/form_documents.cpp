// Form1: document files, undo snapshots, the backup copy and the flattened
// picture. The work is done in docfile/ and export/; the window hands over
// what only it has (its redraw, its page, its progress bar).
#include "app/main_window.h"

#include "app/document_work.h"
#include "app/page_widget.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "docfile/undo.h"
#include "export/bitmap_export.h"
#include "export/flatten.h"
#include "graphics/cont.h"
#include "model/idioma.h"
#include "platform/message_service.h"
#include "render/shapes.h"

#include <QApplication>
#include <QProgressBar>

const rf::FlattenHost &Form1::FlattenHost()
{
    return *m_flattenHost;
}

const rf::LoadHost &Form1::LoadHost()
{
    return *m_loadHost;
}

std::function<QByteArray(int)> Form1::ThumbnailSource()
{
    return [this](int quality) {
        ++m_flattenDrawnBack;
        // The page as the user left it is kept, and put back once read.
        rf::KeptPageForReader kept(FlattenHost());
        const QByteArray thumb = rf::GetThumbnailArray(*m_doc, quality, FlattenHost());
        --m_flattenDrawnBack;
        // The thumbnail is taken from the diagram flattened on the window's
        // own page (no grid dots, no paper limits, the captions painted on
        // the page under the boxes' own). Nobody reads that page after a
        // save or a backup copy: it is put back and drawn again as the user
        // left it (only what changed since, when it could be put back), and
        // that redraw records no undo level of its own.
        kept.PutBack();
        RedibujarTodo(nullptr, false, rf::kRedrawNoUndo, false);
        return thumb;
    };
}

void Form1::GuardarEsquema(const QString &FileName, bool SaveThumb)
{
    QString error;
    if (!rf::GuardarEsquema(*m_doc, FileName, SaveThumb, ThumbnailSource(), &error))
        rf::AvisarGuardado(FileName, error, this);
}

void Form1::CargarEsquema(const QString &Ruta, int OptNum)
{
    rf::CargarEsquema(*m_doc, Ruta, OptNum, LoadHost());
}

rf::UndoHistory &Form1::UndoLevels()
{
    return m_work->UndoLevels();
}

std::unique_ptr<rf::UndoHistory> Form1::MakeUndoLevels()
{
    auto undo = std::make_unique<rf::UndoHistory>();
    // What the undo levels have to tell waits for the redraw that met it to
    // end, for the window's start (the first run's questions, the language
    // among them) and for any window that waits for the user.
    undo->SetNotices(
        [this](const QString &text) {
            rf::MsgBox(text, rf::MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c9")), this);
        },
        [this] { return RedrawsUnderWay() > 0 || !isVisible() || QApplication::activeModalWidget(); });
    return undo;
}

void Form1::CrearUndo()
{
    UndoLevels().Crear(*m_doc);
}

void Form1::BorrarUndo()
{
    UndoLevels().Borrar(*m_doc);
}

void Form1::Undo()
{
    UndoLevels().Undo(*m_doc, LoadHost());
}

void Form1::CopiaSeguridad_Timer()
{
    rf::CopiaSeguridadTick(*m_doc, ThumbnailSource(), this);
}

void Form1::ObtenerCopiaSeguridad()
{
    rf::ObtenerCopiaSeguridad(*m_doc, RecoveredBackupPath(), LoadHost());
}

bool Form1::GuardarBitmap(const QString &FileName, int PrintOr, bool ForPrint)
{
    return GuardarBitmap(FileName, nullptr, PrintOr, ForPrint);
}

bool Form1::GuardarBitmap(const QString &FileName, rf::clsSurface *Disp, int PrintOr, bool ForPrint)
{
    QString error;
    if (rf::GuardarBitmap(*m_doc, FileName, Disp, PrintOr, ForPrint, FlattenHost(), &error))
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
QByteArray Form1::GetThumbnailArray(int gtQual) { return rf::GetThumbnailArray(*m_doc, gtQual, FlattenHost()); }
QString Form1::GenerarMiniatura(const QString &RutaEsquema, bool ObtenerRuta)
{
    return rf::GenerarMiniatura(*m_doc, RutaEsquema, ObtenerRuta, FlattenHost());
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
