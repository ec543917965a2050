#pragma once
// Shared pieces of the document-file tests: a stand-in for the main window
// (page picture, screen surface, redraw that records undo snapshots) and a
// diagram with every setting and box property away from its default.
#include "model/document.h"
#include "model/settings.h"
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "docfile/undo.h"
#include "export/flatten.h"
#include "graphics/cont.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/flatten_hooks.h"
#include "tests/support/png_bytes.h"
#include "tests/support/load_hooks.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace rf::test {

inline const QString kFont = QStringLiteral("DejaVu Sans");

// The window half of the document files: the page `cont` (a picture of the
// page's size), the screen surface over it, and a full redraw that paints a
// background and records an undo snapshot unless NumOpt is 99.
class FakeWindow
{
public:
    explicit FakeWindow(Document &doc, UndoOptions undo = {}) : m_doc(doc), m_undo(std::move(undo)) {}

    Document &doc() { return m_doc; }
    UndoHistory &undo() { return m_undo; }
    QImage &page() { return m_page; }
    int redraws = 0;
    QList<int> numOpts;
    bool recordUndo = true;

    void Redibujar(clsSurface *, bool sinCuadricula, int numOpt, bool)
    {
        ++redraws;
        numOpts.append(numOpt);
        const QSize sz(int(m_doc.ContWidth() / 15), int(m_doc.ContHeight() / 15));
        if (m_page.size() != sz) {
            m_page = QImage(sz.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            m_cont.reset();
        }
        m_page.fill(QColor(250, 240, 200));
        if (!sinCuadricula) {
            // Grid dots stand for what a flattening leaves out.
            for (int x = 0; x < m_page.width(); x += 10)
                m_page.setPixelColor(x, 0, Qt::black);
        }
        if (recordUndo && numOpt != 99)
            m_undo.Crear(m_doc);
    }

    clsSurface *Screen()
    {
        if (m_page.isNull())
            m_page = QImage(int(m_doc.ContWidth() / 15), int(m_doc.ContHeight() / 15), QImage::Format_RGB32);
        if (!m_cont)
            m_cont = std::make_unique<clsCont>(&m_page);
        return m_cont.get();
    }

    FlattenHooks Flatten()
    {
        FlattenHooks h;
        h.OnRedibujarTodo = [this](clsSurface *d, bool g, int n, bool f) { Redibujar(d, g, n, f); };
        h.OnDibujarForma = [](clsSurface &d, int, qint32 color, float x, float y, float w, float hh) {
            d.DLine(x, y, x + w, y + hh, color, QStringLiteral("BF"));
        };
        h.OnScreenSurface = [this] { return Screen(); };
        h.OnPageImage = [this] { return m_page; };
        return h;
    }

    LoadHooks Load()
    {
        LoadHooks h;
        h.OnRedibujarTodo = [this](int numOpt) { Redibujar(nullptr, false, numOpt, false); };
        h.OnMoverPagina = [this] { ++moves; };
        h.progreso.OnMostrar = [this](int max) { progressMax = max; };
        h.progreso.OnPosicion = [this](int pos) { progressLast = pos; };
        h.progreso.OnOcultar = [this] { ++progressHidden; };
        return h;
    }

    ThumbnailSource Thumb()
    {
        return [this](int q) { return GetThumbnailArray(m_doc, q, Flatten()); };
    }

    int moves = 0;
    int progressMax = -2;
    int progressLast = -2;
    int progressHidden = 0;

private:
    Document &m_doc;
    UndoHistory m_undo;
    QImage m_page;
    std::unique_ptr<clsCont> m_cont;
};

// A small PNG picture's bytes.
inline QByteArray PngBytes(QColor c = Qt::red, QSize size = QSize(8, 6))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return rf::test::PngBytes(img);
}

// Every stored document setting away from its default and from zero.
inline void SetEverySetting(DocumentSettings &s)
{
    s.DoSh = false;
    s.TipoSombra = 1;
    s.ShDesX = 33.5;
    s.ShDesY = -12;
    s.ShProf = 77;
    s.ASHOffsetX = 5;
    s.ASHOffsetY = -4;
    s.ASHBlur = 9;
    s.ASHOpacity = 55;
    s.ASHColor = 0x123456;
    s.ASHBoxColor = true;
    s.TipoLinea = 7;
    s.EstiloLinea = 3;
    s.GrosorLinea = 4;
    s.Ancho2Linea = 90.25;
    s.PAnchura = 27;
    s.UsarColorCuadro = true;
    s.UsarQueCuadro = 1;
    s.InclinacionLineasOrganicas = 9;
    s.Flechas = true;
    s.AlturaFlechas = 210;
    s.AnchuraFlechas = 0.5;
    s.ColorFlechas = 0x00FF00;
    s.dibujarborde = true;
    s.grosorborde = 3;
    s.colorborde = 0x0000FF;
    s.estiloborde = 4;
    s.FondoTipo = 2;
    s.fondocolor = 0x00ABCDEF;
    s.SelGradient = 17;
    s.Grid = true;
    s.GridX = 240;
    s.GridY = 180;
    s.GridP = true;
    s.Facil = true;
    s.radiofacil = 1234;
    s.dibujarlimites = true;
    s.AnchoPapel = QStringLiteral("794");
    s.AltoPapel = QStringLiteral("1123");
    s.TransImage = true;
}

// A box with every property the record carries away from its default.
inline BoxData RichBox(int i)
{
    BoxData b = BoxData::DesignBox0();
    b.AutoSize = true;
    b.Alignment = qint16(i % 4);
    b.BackColor = 0x102030 + i;
    b.ForeColor = qint32(0x80000008u);
    b.Height = 615.5f + float(i);
    b.Width = 1575.25f;
    b.Top = 120.0f * float(i + 1);
    b.Left = 240.0f * float(i + 1);
    b.FontName = kFont;
    b.BackStyle = 0;
    b.Caption = QStringLiteral("Línea %1\r\nsegunda ñ").arg(i);
    b.Visible = true;
    b.Enabled = false;
    b.FontSize = qint16(11 + i);
    b.FontBold = true;
    b.FontItalic = true;
    b.FontUnderline = true;
    b.FontStrikethru = true;
    b.Tag = QStringLiteral("tag%1").arg(i);
    b.ToolTipText = QStringLiteral("tip %1").arg(i);
    b.Margin = 45.5f;
    b.TRANSPARENT = true;
    b.Shape = qint16(i % 4);
    b.LinkType = 2;
    b.Hyperlink = QStringLiteral("https://example.org/%1").arg(i);
    b.Storage = {{QStringLiteral("url"), QStringLiteral("x%1").arg(i)},
                 {QStringLiteral("n"), QVariant::fromValue<qint32>(i * 7)}};
    if (i % 2 == 0) {
        b.UsePicture = true;
        b.PicArray = PngBytes(QColor(10 * i, 20, 30));
        b.PictureName = QStringLiteral("pic%1.png").arg(i);
    }
    return b;
}

// A diagram of `boxes` rich boxes linked in a chain, every setting changed.
inline void MakeRichDocument(Document &doc, int boxes)
{
    SetEverySetting(doc);
    doc.SetContSize(9000, 7500);
    doc.RemoveAllButBox0();
    doc.ClearLinks();
    doc.MutableBox(0) = RichBox(0);
    for (int i = 1; i < boxes; ++i) {
        doc.AddBoxFromBox0();
        doc.MutableBox(i) = RichBox(i);
    }
    for (int i = 1; i < boxes; ++i)
        doc.Ligar(i - 1, i);
}

// The members a box record does not carry, taken from `from`.
inline BoxData WithUncarried(BoxData b, const BoxData &from)
{
    b.LineColor = from.LineColor;
    b.Shadow = from.Shadow;
    b.ShadowPosition = from.ShadowPosition;
    b.Remarked = from.Remarked;
    b.tag = from.tag;
    b.BorderStyle = from.BorderStyle;
    b.LetUpdate = from.LetUpdate;
    return b;
}

// The settings a document does not store, taken from `from`.
inline DocumentSettings WithUnstored(DocumentSettings s, const DocumentSettings &from)
{
    s.ColorLinea = from.ColorLinea;
    s.RellenarFlechas = from.RellenarFlechas;
    s.CalidadLineasOrganicas = from.CalidadLineasOrganicas;
    s.RadioRRR = from.RadioRRR;
    s.HTitulo = from.HTitulo;
    s.HFuente = from.HFuente;
    s.HTamano = from.HTamano;
    s.HTituloColor = from.HTituloColor;
    s.HFondoColor = from.HFondoColor;
    s.HFormatH = from.HFormatH;
    s.idioma = from.idioma;
    s.NombreActual = from.NombreActual;
    s.NivelUndo = from.NivelUndo;
    s.UltimaRuta = from.UltimaRuta;
    s.ThOperation = from.ThOperation;
    s.lhWnd = from.lhWnd;
    s.LsSp = from.LsSp;
    s.AutoFontSize = from.AutoFontSize;
    s.eMenu = from.eMenu;
    s.eMenuCustomFont = from.eMenuCustomFont;
    s.doPrint = from.doPrint;
    s.isPF = from.isPF;
    s.isPFQual = from.isPFQual;
    s.VersionActual = from.VersionActual;
    return s;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Scripted message boxes for one test.
struct Messages
{
    std::shared_ptr<ScriptedMessages> script = std::make_shared<ScriptedMessages>();
    ScopedMessageHandler guard{script};
    int count() const { return int(script->log().size()); }
    QString lastText() const { return script->log().isEmpty() ? QString() : script->log().last().text; }
    QString lastTitle() const { return script->log().isEmpty() ? QString() : script->log().last().title; }
    int lastStyle() const { return script->log().isEmpty() ? -1 : script->log().last().style; }
};

// Every test program of this folder runs in a program folder of its own (a
// copy of the language files, its own settings file), so programs that run
// at the same time never see each other's settings; and no test ever waits
// on a message box: the whole program answers from a script (tests that look
// at messages install their own on top).
class DocfileEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_programDir = std::make_unique<QTemporaryDir>();
        const QDir from(QStringLiteral(RAMIFLOXIA_BUILD_DIR "/Idiomas"));
        QDir().mkpath(m_programDir->filePath(QStringLiteral("Idiomas")));
        for (const QString &name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), m_programDir->filePath(QStringLiteral("Idiomas/") + name));
        m_oldProgramDir = qgetenv("RAMIFLOXIA_PROGRAM_DIR");
        qputenv("RAMIFLOXIA_PROGRAM_DIR", m_programDir->path().toLocal8Bit());
        m_previous = MessageService::install(std::make_shared<ScriptedMessages>());
    }
    void TearDown() override
    {
        MessageService::install(m_previous);
        qputenv("RAMIFLOXIA_PROGRAM_DIR", m_oldProgramDir);
        m_programDir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_programDir;
    QByteArray m_oldProgramDir;
    std::shared_ptr<MessageHandler> m_previous;
};
inline ::testing::Environment *const kDocfileEnvironment =
    ::testing::AddGlobalTestEnvironment(new DocfileEnvironment);

}  // namespace rf::test
