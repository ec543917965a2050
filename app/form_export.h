#pragma once
// The exports the main window serves by itself: JPEG, GIF, web page and
// word-processor document, with their option windows ("jp", "fGif", "ht")
// and the save window's writers for Tipo 1, 3 and 5. They ask the window
// through rf::ExportHost (app/export_host.h).
#include "windows/save_dialog.h"

namespace rf {

class Document;
class ExportHost;

// Registers the option windows "jp", "fGif" and "ht"; called when a main
// window is made.
void InstallExportWindows();

// The exports of a document; cheap to make, it holds two references.
class Exportaciones
{
public:
    Exportaciones(Document &doc, ExportHost &host) : m_doc(doc), m_host(host) {}

    // The page as a JPEG file; a failure is told ("jpgerror").
    void GuardarJPG(const QString &ruta, int calidad, const QString &subSample, bool grayScale,
                    const QString &lComment);
    // The page as a GIF file; a failure is told ("giferror"): false.
    bool GuardarGIF2Archivo(const QString &ruta);
    // The diagram as a web page; a failure is told ("htmlerror"): false.
    bool GuardarHTMLPagina(const QString &ruta);
    // The diagram as a word-processor document, at `ruta` when `guardar`,
    // else in a new file of the program's documents folder; opened with the
    // desktop's program afterwards. The path written, "" on a failure (told).
    QString ExportarWordArchivo(bool guardar, const QString &ruta);

    // Save-window writers: Tipo 1 shows `ht` for the path, Tipo 3 shows
    // `fGif` and then exports (unless cancelled), Tipo 5 shows `jp` for the
    // path.
    SaveWriter HtmlWriter();
    SaveWriter GifWriter();
    SaveWriter JpegWriter();

    // Opens a file the program has just written with the desktop's handler;
    // when nothing opens it, a message that does not block the windows says
    // where the file was written ("nofileopen").
    void AbrirArchivoEscrito(const QString &path);

private:
    Document &m_doc;
    ExportHost &m_host;
};

} // namespace rf
