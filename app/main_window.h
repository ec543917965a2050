#pragma once
// Form1: the main window and the by-name face of the program. It owns the
// document (rf::Document) for the whole run and shows it: the page `cont`
// (a persistent picture the full redraw paints into), one `qzmBox` per box
// of `cuadro`, the tool bar with `cuadrosel`, the scroll bars, the menus and
// the timers. Plug-ins and other windows reach its members by name through
// rf::Dispatch: public methods are Q_INVOKABLE with their own names, the
// document settings are Q_PROPERTYs that read and write the document.
//
// Start-up is `Main` (startup.h), which makes the window and calls `Show`;
// `Show` runs `Form_Load` once before the window first appears.
#include "model/codes.h"
#include "model/document.h"
#include "platform/dispatch.h"
#include "platform/notices.h"
#include "windows/common_dialogs.h"
#include "windows/language_chooser.h"
#include "app/box_faces.h"
#include "app/window_layout.h"
#include "app/window_pointer.h"
#include "app/window_controls.h"

#include <QMainWindow>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class FileListBox;
class QMenu;
class QProgressBar;
class QScrollBar;
class QSizeGrip;
class QTimer;
class cMagneticWnd;
class QToolButton;
class qzmBox;
class PageWidget;
class PageInput;
class PageInputHost;
class LinkList;
class DocumentWork;
class PagePicturesHost;
class OwedPage;
class Form1;

namespace rf {
class clsSurface;
class clsCont;
namespace render {
class RedrawHost;
}
class FlattenHost;
class LoadHost;
class EditingHost;
class UndoHistory;
}
// ---- tool bar windows: what the bars ask of the window (app/bar_host.h) ----
class BarHost;
class DockStrip;
// The window's side of BarHost (app/form_bar_host.cpp).
std::unique_ptr<BarHost> MakeFormBarHost(Form1 &form);

// The window's side of the services lower layers ask of it, made where
// Form1 is built (app/form_services.cpp).
std::unique_ptr<rf::render::RedrawHost> MakeFormRedrawHost(Form1 &form);
std::unique_ptr<PagePicturesHost> MakeFormPagePicturesHost(Form1 &form);
std::unique_ptr<rf::FlattenHost> MakeFormFlattenHost(Form1 &form);
std::unique_ptr<rf::LoadHost> MakeFormLoadHost(Form1 &form);
// The window's side of one editing command (app/form_editing.cpp): the
// command's messages are shown when the host goes.
std::unique_ptr<rf::EditingHost> MakeFormEditingHost(Form1 &form);
// The window's side of the page's mouse and keys (app/form_page_input.cpp).
std::unique_ptr<PageInputHost> MakeFormPageInputHost(Form1 &form);

// ---- the named windows and the dialogs (app/window_host.h) ----
namespace rf {
class WindowHost;
}
class FormWindowHost;
// The window's side of the named windows and the dialogs
// (app/form_window_host.cpp).
std::unique_ptr<rf::WindowHost> MakeFormWindowHost(Form1 &form);
// ---- the window's parts: its controls (app/window_controls.h), their layout
// (app/window_layout.h) and the faces of the boxes (app/box_faces.h) ----
class WindowControlsHost;
// What the controls report to the window (app/form_window_parts.cpp).
std::unique_ptr<WindowControlsHost> MakeFormControlsHost(Form1 &form);
class WindowLayoutHost;
// What the layout asks of the window (app/form_window_parts.cpp).
std::unique_ptr<WindowLayoutHost> MakeFormLayoutHost(Form1 &form);
class BoxFacesHost;
// What the faces of the boxes ask of the window (app/form_window_parts.cpp).
std::unique_ptr<BoxFacesHost> MakeFormBoxFacesHost(Form1 &form);
// ---- end of the window's parts ----
// Registers the named windows of the dialogs, the exports, printing, the
// property windows and the help; called when a main window is made.
void InstallFormWindows();
// ---- end of the named windows and the dialogs ----

// The control face of plug-ins (app/control_face.cpp): the members plug-ins
// call by name on the toolkit's widgets and on the window. Each window makes
// one and keeps it installed in the dispatcher while it lives.
std::unique_ptr<rf::DispatchFace> MakeControlFace();

// Services of other subsystems that the main window calls at fixed points of
// its life; the window is built with them (app/window_services.h has the
// window's own, plugins/plugin_host.h the plug-in host's).
class FormServices
{
public:
    virtual ~FormServices() = default;
    // Recent files.
    virtual void ActualizarRecientes(Form1 &form) = 0;
    // Plug-in host.
    virtual void ComprobarPlugins(Form1 &form) = 0;
    virtual void ComprobarPlugins2(Form1 &form) = 0;
    // Menu entries of plug-in libraries (plug-in number, caption, method).
    virtual void AddPluginMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction,
                               const QVariant &hImage) = 0;
    virtual void AddExportMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction) = 0;
    virtual void AddHelpMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction) = 0;
    // Tool bar windows.
    virtual void SetupToolbars(Form1 &form) = 0;
    virtual void SaveToolbars(Form1 &form) = 0;
    // Opens an address or a file with the desktop's handler: false when
    // nothing could be started; `nadaAbrio` runs when the handler gives up
    // later.
    virtual bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) = 0;
    // Starts a program with an argument list, detached: false when it could
    // not be started.
    virtual bool IniciarPrograma(const QString &program, const QStringList &args) = 0;
};

// Accessors of the document settings (model/document_settings.def), for the
// Q_PROPERTY lines below: made here for the settings marked ByName, written
// out in the class for those marked ByNameOwn.
#define RF_DOC_VAR_ByName(T, N)                        \
    T get_##N() const { return m_doc->N; }             \
    void set_##N(T v) { m_doc->N = v; }
#define RF_DOC_VAR_ByNameOwn(T, N)
#define RF_DOC_VAR_NotByName(T, N)

class Form1 : public QMainWindow, public rf::DocumentObserver, public BoxColorTarget, public rf::LanguageHost
{
    Q_OBJECT
    // The document settings: one property for each line of the table
    // (model/document_settings.def) not marked NotByName, of the setting's
    // type (a NumeroVariable as QVariant); a test holds them to the table.
    Q_PROPERTY(bool DoSh READ get_DoSh WRITE set_DoSh)
    Q_PROPERTY(double TipoSombra READ get_TipoSombra WRITE set_TipoSombra)
    Q_PROPERTY(double ShDesX READ get_ShDesX WRITE set_ShDesX)
    Q_PROPERTY(double ShDesY READ get_ShDesY WRITE set_ShDesY)
    Q_PROPERTY(double ShProf READ get_ShProf WRITE set_ShProf)
    Q_PROPERTY(qint32 ASHOffsetX READ get_ASHOffsetX WRITE set_ASHOffsetX)
    Q_PROPERTY(qint32 ASHOffsetY READ get_ASHOffsetY WRITE set_ASHOffsetY)
    Q_PROPERTY(qint32 ASHBlur READ get_ASHBlur WRITE set_ASHBlur)
    Q_PROPERTY(qint32 ASHOpacity READ get_ASHOpacity WRITE set_ASHOpacity)
    Q_PROPERTY(qint32 ASHColor READ get_ASHColor WRITE set_ASHColor)
    Q_PROPERTY(bool ASHBoxColor READ get_ASHBoxColor WRITE set_ASHBoxColor)
    Q_PROPERTY(QVariant TipoLinea READ get_TipoLinea WRITE set_TipoLinea)
    Q_PROPERTY(double EstiloLinea READ get_EstiloLinea WRITE set_EstiloLinea)
    Q_PROPERTY(double GrosorLinea READ get_GrosorLinea WRITE set_GrosorLinea)
    Q_PROPERTY(qint32 ColorLinea READ get_ColorLinea WRITE set_ColorLinea)
    Q_PROPERTY(double Ancho2Linea READ get_Ancho2Linea WRITE set_Ancho2Linea)
    Q_PROPERTY(qint32 PAnchura READ get_PAnchura WRITE set_PAnchura)
    Q_PROPERTY(bool UsarColorCuadro READ get_UsarColorCuadro WRITE set_UsarColorCuadro)
    Q_PROPERTY(qint16 UsarQueCuadro READ get_UsarQueCuadro WRITE set_UsarQueCuadro)
    Q_PROPERTY(double CalidadLineasOrganicas READ get_CalidadLineasOrganicas WRITE set_CalidadLineasOrganicas)
    Q_PROPERTY(quint8 InclinacionLineasOrganicas READ get_InclinacionLineasOrganicas WRITE set_InclinacionLineasOrganicas)
    Q_PROPERTY(bool Flechas READ get_Flechas WRITE set_Flechas)
    Q_PROPERTY(double AlturaFlechas READ get_AlturaFlechas WRITE set_AlturaFlechas)
    Q_PROPERTY(double AnchuraFlechas READ get_AnchuraFlechas WRITE set_AnchuraFlechas)
    Q_PROPERTY(qint32 ColorFlechas READ get_ColorFlechas WRITE set_ColorFlechas)
    Q_PROPERTY(bool RellenarFlechas READ get_RellenarFlechas WRITE set_RellenarFlechas)
    Q_PROPERTY(bool dibujarborde READ get_dibujarborde WRITE set_dibujarborde)
    Q_PROPERTY(double grosorborde READ get_grosorborde WRITE set_grosorborde)
    Q_PROPERTY(qint32 colorborde READ get_colorborde WRITE set_colorborde)
    Q_PROPERTY(double estiloborde READ get_estiloborde WRITE set_estiloborde)
    Q_PROPERTY(float RadioRRR READ get_RadioRRR WRITE set_RadioRRR)
    Q_PROPERTY(QVariant FondoTipo READ get_FondoTipo WRITE set_FondoTipo)
    Q_PROPERTY(qint32 fondocolor READ get_fondocolor WRITE set_fondocolor)
    Q_PROPERTY(QString ImgFondoRuta READ get_ImgFondoRuta WRITE set_ImgFondoRuta)
    Q_PROPERTY(double SelGradient READ get_SelGradient WRITE set_SelGradient)
    Q_PROPERTY(bool Grid READ get_Grid WRITE set_Grid)
    Q_PROPERTY(double GridX READ get_GridX WRITE set_GridX)
    Q_PROPERTY(double GridY READ get_GridY WRITE set_GridY)
    Q_PROPERTY(bool GridP READ get_GridP WRITE set_GridP)
    Q_PROPERTY(bool Facil READ get_Facil WRITE set_Facil)
    Q_PROPERTY(double radiofacil READ get_radiofacil WRITE set_radiofacil)
    Q_PROPERTY(bool dibujarlimites READ get_dibujarlimites WRITE set_dibujarlimites)
    Q_PROPERTY(QString AnchoPapel READ get_AnchoPapel WRITE set_AnchoPapel)
    Q_PROPERTY(QString AltoPapel READ get_AltoPapel WRITE set_AltoPapel)
    Q_PROPERTY(bool TransImage READ get_TransImage WRITE set_TransImage)
    Q_PROPERTY(QString HTitulo READ get_HTitulo WRITE set_HTitulo)
    Q_PROPERTY(QVariant HFuente READ get_HFuente WRITE set_HFuente)
    Q_PROPERTY(QString HTamano READ get_HTamano WRITE set_HTamano)
    Q_PROPERTY(QString HTituloColor READ get_HTituloColor WRITE set_HTituloColor)
    Q_PROPERTY(QString HFondoColor READ get_HFondoColor WRITE set_HFondoColor)
    Q_PROPERTY(bool HFormatH READ get_HFormatH WRITE set_HFormatH)
    Q_PROPERTY(QString idioma READ get_idioma WRITE set_idioma)
    Q_PROPERTY(QString NombreActual READ get_NombreActual WRITE set_NombreActual)
    Q_PROPERTY(int NivelUndo READ get_NivelUndo WRITE set_NivelUndo)
    Q_PROPERTY(QString UltimaRuta READ get_UltimaRuta WRITE set_UltimaRuta)
    Q_PROPERTY(quint8 ThOperation READ get_ThOperation WRITE set_ThOperation)
    Q_PROPERTY(qint32 lhWnd READ get_lhWnd WRITE set_lhWnd)
    Q_PROPERTY(QVariant LsSp READ get_LsSp WRITE set_LsSp)
    Q_PROPERTY(bool AutoFontSize READ get_AutoFontSize WRITE set_AutoFontSize)
    Q_PROPERTY(bool eMenu READ get_eMenu WRITE set_eMenu)
    Q_PROPERTY(bool eMenuCustomFont READ get_eMenuCustomFont WRITE set_eMenuCustomFont)
    Q_PROPERTY(bool doPrint READ get_doPrint WRITE set_doPrint)
    Q_PROPERTY(bool isPF READ get_isPF WRITE set_isPF)
    Q_PROPERTY(qint16 isPFQual READ get_isPFQual WRITE set_isPFQual)
    // The printer surface of the last print job (Nothing before the first).
    Q_PROPERTY(QObject *cPrint READ cPrintObject)
    // The magnetic-window manager, made on first use.
    Q_PROPERTY(QObject *oMagnetic READ oMagneticObject)
    Q_PROPERTY(float AlturaBarras READ AlturaBarras)
    Q_PROPERTY(bool Saliendo READ Saliendo)
    Q_PROPERTY(int PageGrowth READ PageGrowth WRITE setPageGrowth)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)

public:
    // Application pointer values and custom pointer images (app/window_pointer.h).
    using Puntero = WindowPointer::Puntero;
    using enum WindowPointer::Puntero;
    using ImagenPuntero = WindowPointer::ImagenPuntero;

    explicit Form1(FormServices &services, QWidget *parent = nullptr);
    ~Form1() override;

#define RF_SETTING(type, name, reset, file, text, byname) RF_DOC_VAR_##byname(type, name)
#include "model/document_settings.def"
#undef RF_SETTING
    // Empty (an invalid QVariant) until something sets them.
    QVariant get_TipoLinea() const { return m_doc->TipoLinea.AsHeld(); }
    void set_TipoLinea(const QVariant &v);
    QVariant get_FondoTipo() const { return m_doc->FondoTipo.AsHeld(); }
    void set_FondoTipo(const QVariant &v);


    // ---- the document ----
    rf::Document &doc() { return *m_doc; }
    const rf::Document &doc() const { return *m_doc; }
    FormServices &services;

    // ---- controls ----
    PageWidget *cont() const { return m_ui.cont; }
    // Box `index` of `cuadro`, or nullptr.
    qzmBox *cuadro(int index) const;
    int CuadroCount() const { return m_faces->Count(); }
    QScrollBar *vs() const { return m_ui.vs; }
    QScrollBar *hs() const { return m_ui.hs; }
    QWidget *toolbar() const { return m_ui.toolbar; }
    QWidget *tbdock() const { return m_ui.tbdock; }
    QLineEdit *cuadroselBox() const { return m_ui.cuadrosel; }
    QLabel *sizeg() const { return m_ui.sizeg; }
    QTimer *timer(const QString &name) const;
    QWidget *clientArea() const { return m_ui.client; }

    // The screen surface over the page, made on first use.
    rf::clsCont *cCont();
    // The page's surface with nothing drawn first (cCont draws what is
    // left to draw): the redraw's own.
    rf::clsCont *PageSurfaceAsItIs();
    bool HasCCont() const { return bool(m_cCont); }

    // Command line given to the program (arguments joined by spaces).
    void setCommandLine(const QString &cmd) { m_commandLine = cmd; }
    QString commandLine() const { return m_commandLine; }

    // Position of the page in the client area, twips.
    float ContLeft() const { return m_layout->ContLeft(); }
    float ContTop() const { return m_layout->ContTop(); }
    void MoveCont(float left, float top);

    // Client area in twips.
    float ClientWidth() const;
    float ClientHeight() const;

    float AlturaBarras() const { return m_layout->AlturaBarras(); }
    bool Saliendo() const { return m_saliendo; }
    bool RedimensionandoPagina() const { return m_layout->RedimensionandoPagina(); }
    void setRedimensionandoPagina(bool v) { m_layout->setRedimensionandoPagina(v); }
    int PageGrowth() const { return m_pageGrowth; }
    void setPageGrowth(int v) { m_pageGrowth = v; }
    int MousePointer() const { return m_pointer.MousePointer(); }
    void setMousePointer(int v);
    ImagenPuntero CustomPointerImage() const { return m_pointer.CustomPointerImage(); }
    void setCustomPointerImage(ImagenPuntero i);
    bool Loaded() const { return m_loaded; }

    QString cuadroselText() const;
    void setCuadroselText(const QString &text);

    // The backup copy's path: "CopiaSeguridad.qzm" in the per-user data folder.
    static QString BackupPath();
    // Where this start kept the backup copy of a run that did not end
    // cleanly (a name of its own, never written over); empty when none.
    static QString RecoveredBackupPath();
    // The start-up log's path.
    static QString LogPath();

    // ---- start-up and lifecycle ----
    // Runs Form_Load (once) and shows the window, not modally.
    Q_INVOKABLE void Show();
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Form_Resize();
    Q_INVOKABLE void ResizeInterface();
    Q_INVOKABLE void ComprobarScrolls(int flags);
    Q_INVOKABLE void hs_Change();
    Q_INVOKABLE void hs_Scroll();
    Q_INVOKABLE void vs_Change();
    Q_INVOKABLE void vs_Scroll();
    Q_INVOKABLE void cont_Resize();
    Q_INVOKABLE void Form_MouseMove(int Button, int Shift, float X, float Y);
    Q_INVOKABLE void Form_DblClick();
    Q_INVOKABLE void mPantallaCompleta_Click();
    Q_INVOKABLE void CopiaSeguridad_Timer();
    Q_INVOKABLE void TimerFlash_Timer();
    // The pointer check of the canvas handlers, which run it on the timer.
    Q_INVOKABLE void CursorCheck_Timer();
    Q_INVOKABLE void tbdock_SizeChanged();
    Q_INVOKABLE void WinSize(bool Save);
    // The close request; true when the close is cancelled.
    void Form_QueryUnload(bool &Cancel, int UnloadMode);
    // By-name form: returns the Cancel value (-1 cancelled, 0 go ahead).
    Q_INVOKABLE int Form_QueryUnload(int Cancel, int UnloadMode);
    Q_INVOKABLE void SalirWS();
    Q_INVOKABLE void Logd(const QString &sData, bool Cls = false);
    Q_INVOKABLE void CentrarBotones();
    Q_INVOKABLE void ObtenerFuentes();

    // ---- document model and defaults ----
    Q_INVOKABLE void ResetDefault();
    Q_INVOKABLE void NuevoEsquema();
    Q_INVOKABLE void RecuperarINI();
    Q_INVOKABLE void LetUpdateCuadros(bool bValor);

    // ---- settings access ----
    Q_INVOKABLE QVariant GS(const QString &gsSection, const QString &gsKey,
                            const QVariant &gsDefault = QString());
    Q_INVOKABLE void SS(const QString &ssSection, const QString &ssKey, const QVariant &ssValue);
    Q_INVOKABLE void HourGlass(bool Activate);
    Q_INVOKABLE qint32 WinApplyColor(int wacColor);
    // The colour chosen by WinApplyColor goes to every selected box.
    void ApplyBoxColor(int code, uint32_t color) override;
    Q_INVOKABLE QString UtoH();
    Q_INVOKABLE void HtoU(const QString &strHex);
    Q_INVOKABLE QString ZHex(qint32 lHex, qint16 iZeros);

    // ---- the full redraw and its helpers ----
    void RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo);
    // The same redraw on the screen surface, its failures returned instead
    // of shown (for a command that tells its messages when it is over).
    rf::Notices RedibujarSinAvisar(bool SinCuadricula, int NumOpt, bool SinFondo);
    // Something drew on the page picture outside a redraw, within `r` (page
    // pixels), changing its cache key from `keyBefore` to `keyAfter`: the
    // next redraw draws that place again.
    void PageDrawnOutsideRedraw(qint64 keyBefore, qint64 keyAfter, const QRect &r);
    Q_INVOKABLE void RedibujarTodo(const QVariant &Disp, bool SinCuadricula = false,
                                   int NumOpt = rf::kRedrawOrdinary, bool SinFondo = false);
    Q_INVOKABLE void RedibujarTodo();
    Q_INVOKABLE void ComprobarEspacio();
    double DameCentro(int index, bool WoH) const;
    Q_INVOKABLE double DameCentro(QObject *Box, bool WoH) const;
    void DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy,
                      float sWidth, float sHeight);
    Q_INVOKABLE void RedibujarImagenes();
    Q_INVOKABLE qint32 MasClaro(qint32 Color, int Paso) const;
    Q_INVOKABLE qint32 MasOscuro(qint32 Color, int Paso) const;
    Q_INVOKABLE void PerfilSh(bool Tipo);

    // ---- document files, undo, backup copy, flattened picture (form_documents.cpp) ----
    Q_INVOKABLE void GuardarEsquema(const QString &FileName, bool SaveThumb);
    Q_INVOKABLE void CargarEsquema(const QString &Ruta, int OptNum);
    Q_INVOKABLE void ObtenerCopiaSeguridad();
    Q_INVOKABLE void CrearUndo();
    Q_INVOKABLE void BorrarUndo();
    Q_INVOKABLE void Undo();
    // This window's undo levels (folder, store and writer of its own).
    rf::UndoHistory &UndoLevels();
    // Makes this window's undo levels, at their first use.
    std::unique_ptr<rf::UndoHistory> MakeUndoLevels();
    // With the file name alone, the by-name form below (the screen surface).
    bool GuardarBitmap(const QString &FileName, int PrintOr, bool ForPrint = false);
    bool GuardarBitmap(const QString &FileName, rf::clsSurface *Disp, int PrintOr, bool ForPrint);
    Q_INVOKABLE bool IsBinary(const QString &FileName) const;
    Q_INVOKABLE QByteArray ReadFile(const QString &FileName) const;
    Q_INVOKABLE bool SaveFile(const QString &FileName, const QByteArray &byteArray) const;
    Q_INVOKABLE QByteArray GetThumbnailBits(const QString &path) const;
    Q_INVOKABLE QImage GetStdThumbnail(const QString &path) const;
    Q_INVOKABLE QByteArray GetThumbnailArray(int gtQual);
    Q_INVOKABLE QString GenerarMiniatura(const QString &RutaEsquema, bool ObtenerRuta);
    Q_INVOKABLE QString ObtenerNombreFichero(const QString &Ruta) const;
    Q_INVOKABLE QString ObtenerRuta(const QString &Ruta) const;
    Q_INVOKABLE QString ObtenerPal(const QString &texto, int Indice) const;
    Q_INVOKABLE QString SD(const QString &texto) const;
    Q_INVOKABLE bool CabeTexto(int index);
    // Export items served by the save window and the clipboard (form_dialogs.cpp).
    // Printing (form_print.cpp): the printout of the whole diagram on the
    // current printer chosen in the print setup window `ps`, confirmed in `pr`.
    Q_INVOKABLE void imprimir(int qqCalidad, int qqOrientacion, const QString &qqZoom, bool printback);
    rf::clsSurface *cPrint() const { return m_cPrint.get(); }
    QObject *cPrintObject();
    Q_INVOKABLE void mBMP_Click();
    Q_INVOKABLE void mCLP_Click();
    Q_INVOKABLE void mCLPWMF_Click();
    // JPEG, GIF, web page and word-processor exports (form_export.cpp).
    Q_INVOKABLE void mHTML_Click();
    Q_INVOKABLE void mGIF_Click();
    Q_INVOKABLE void mJPG_Click();
    Q_INVOKABLE void mExportarWord_Click();
    // Flattens the page and writes it as a JPEG file; a failure is told.
    Q_INVOKABLE void GuardarJPG(const QVariant &Ruta, const QVariant &calidad, const QString &subSample,
                                const QVariant &grayScale, const QString &lComment);
    // Flattens the page and writes it as a GIF file with the GIF options of
    // the run; a failure is told.
    Q_INVOKABLE void GuardarGIF2(const QString &sRuta);
    bool GuardarGIF2Archivo(const QString &sRuta);
    // Writes the web page from the HTitulo... variables; a failure is told.
    Q_INVOKABLE void GuardarHTML(const QString &Ruta);
    bool GuardarHTMLPagina(const QString &Ruta);
    // Writes the page as a word-processor document (to GuardarRuta when
    // `guardar`, else to a new file) and opens it with the desktop's
    // handler; message 11 when nothing opens it. Returns the path written
    // ("" on failure).
    Q_INVOKABLE void ExportarWord(bool guardar, const QString &GuardarRuta);
    QString ExportarWordArchivo(bool guardar, const QString &GuardarRuta);
    // One entry of the File/Export table, by its item name.
    void Exportar(const char *item);
    // What the document files and the flattened picture ask of the window.
    const rf::FlattenHost &FlattenHost();
    const rf::LoadHost &LoadHost();
    // The thumbnail of the page for a document being written.
    std::function<QByteArray(int)> ThumbnailSource();
    Q_INVOKABLE void ActualizarRecientes();
    // ---- plug-in host (call points) ----
    Q_INVOKABLE void ComprobarPlugins();
    Q_INVOKABLE void ComprobarPlugins2();
    // ---- file association and magnetic windows (form_desktop.cpp) ----
    // Registers the program, for this user, as the one that opens diagram
    // files ("*.qzm"); a registration that fails is told.
    Q_INVOKABLE void AsociarExtension();
    // The magnetic-window manager, made on first use; it lives as long as
    // the window.
    cMagneticWnd &oMagnetic();
    QObject *oMagneticObject();
    // Call-backs of plug-in libraries (form_plugins.cpp). The plug-in
    // objects stand in the dynamic property `plugObj` (a list, in creation
    // order), filled by the plug-in host.
    Q_INVOKABLE void AddPluginMenu(qint32 lPID, const QString &sCaption, const QString &sFunction,
                                   const QVariant &hImage = QVariant());
    Q_INVOKABLE void AddExportMenu(qint32 lPID, const QString &sCaption, const QString &sFunction);
    Q_INVOKABLE void AddHelpMenu(qint32 lPID, const QString &sCaption, const QString &sFunction);
    Q_INVOKABLE QString GetLngName() const;
    Q_INVOKABLE void EndRequest();
    // ---- tool bar windows (call points) ----
    Q_INVOKABLE void SetupToolbars();
    Q_INVOKABLE void SaveToolbars();
    // What the tool bar windows ask of this window, made on first use.
    BarHost &barHost();
    // ---- chrome ----
    Q_INVOKABLE void CargarIdioma();
    // Menus with icons (app/menu_styles.h): the enhanced component "xpmenu"
    // gets its pictures, or the classic menus are set up; one cell of the
    // icon strip `icn` as a 16 x 16 picture (magenta stays magenta).
    Q_INVOKABLE void DibujarIconosXP();
    Q_INVOKABLE void DibujarIconosMenus();
    Q_INVOKABLE QImage GetIcnPicture(qint16 hIndex);
    Q_INVOKABLE bool IsFormLoaded(const QString &name) const;
    // The help of one topic (section "help" of the language file; with
    // SegundaLinea the text of Tema followed at once by that of Tema + "a")
    // in the help window `aa`, modal; returns when it is closed
    // (form_help.cpp).
    Q_INVOKABLE void Ayuda(const QString &Tema, bool SegundaLinea);
    // ---- what the language chooser asks of the window (form_help.cpp) ----
    QStringList ListarArchivos(const QString &folder, const QString &pattern) override;
    void TraducirPrincipal() override;

    // ---- menus, tool bar and bars (form_commands.cpp) ----
    Q_INVOKABLE void CheckLineMenu(int LineType);
    Q_INVOKABLE void MenusVisibles(int Val);
    Q_INVOKABLE void BKWait(double HowManySecs);
    Q_INVOKABLE qint32 Navegar(const QString &URL);
    Q_INVOKABLE void LoadToolbar(const QString &id);
    Q_INVOKABLE void DesplegarFuentes();
    Q_INVOKABLE void tool_MouseDown(int Index, int Button, int Shift, float X, float Y);

    // ==== by name (form_byname.cpp): members plug-ins reach that forward to
    // the renderer's stages, the document files and the surfaces. `Disp`
    // and `TheObj` take a surface value (`cCont`, `cTemp`, `cPrint`), any
    // object with the surface's members, or nothing for the screen surface.
    Q_PROPERTY(QObject *cCont READ cContObject)
    Q_PROPERTY(QObject *cTemp READ cTempObject)
public:
    QObject *cContObject();
    QObject *cTempObject();
    // The scratch surface, made on first use.
    rf::clsSurface *cTemp();
    // The surface a by-name caller passed as `Disp`: the screen surface for
    // nothing; error 13 for what is no surface, 91 for a surface not made.
    rf::clsSurface *SurfaceArg(const QVariant &Disp);
    // Members with more arguments than a meta-object call carries
    // (`DrawGradient`), answered through the control face.
    bool CallWide(const QString &name, const QVariantList &args, rf::CallKind kind, QVariant *result);
    bool HasWide(const QString &name) const;
    Q_INVOKABLE void RedibujarFondo(int index, const QVariant &Disp = QVariant());
    Q_INVOKABLE void Grilla();
    Q_INVOKABLE float GetBorderW() const;
    Q_INVOKABLE double Pi2() const;
    Q_INVOKABLE void RedibujarBorde(const QVariant &Disp = QVariant());
    Q_INVOKABLE void RedibujarSombras(const QVariant &Disp = QVariant());
    Q_INVOKABLE void RedibujarLineas(const QVariant &Disp = QVariant());
    Q_INVOKABLE void RedibujarFlechas(const QVariant &Disp = QVariant());
    Q_INVOKABLE void Flecha(const QVariant &Disp, double x1, double y1, double x2, double y2);
    Q_INVOKABLE void DropShadow(const QVariant &Control, const QVariant &Formu = QVariant(),
                                const QVariant &Unused = QVariant());
    Q_INVOKABLE void DrawRect(const QVariant &Disp, double l, double t, double w, double h, qint32 Color,
                              const QVariant &alpha = QVariant());
    Q_INVOKABLE void ShCorreccion();
    Q_INVOKABLE bool IsTransEx(const QVariant &i) const;
    Q_INVOKABLE void PintarFondoCuadro(const QVariant &i, const QVariant &Disp = QVariant());
    Q_INVOKABLE float GetRR(float sWidth, float sHeight) const;
    Q_INVOKABLE bool Intersect_Line_Rect(qint32 Left, qint32 Top, qint32 Width, qint32 Height, qint32 x1,
                                         qint32 y1, qint32 x2, qint32 y2, qint32 IX = 0, qint32 IY = 0) const;
    Q_INVOKABLE void DibujarForma(const QVariant &Disp, qint16 sForma, qint32 sColor, float sx, float sy,
                                  float sWidth, float sHeight);
    Q_INVOKABLE void RedibujarImagenes(const QVariant &Disp, bool ForPrint = false);
    Q_INVOKABLE QString DumpBox(const QVariant &id) const;
    Q_INVOKABLE void UnDumpBox(const QVariant &id, const QString &DumpInfo, qint16 Opt);
    Q_INVOKABLE void CargarRBF(const QString &Ruta, int OptNum);
    Q_INVOKABLE void NuevoReciente(const QString &Ruta, const QString &RutaMiniatura);
    Q_INVOKABLE QByteArray CopyProp(const QVariant &Index, bool Selection) const;
    Q_INVOKABLE void ApplyBoxProp(const QVariant &Index, const QVariant &ppb, bool Selection, bool Ppicture);
    Q_INVOKABLE bool FontExists(const QString &sFontName) const;
    Q_INVOKABLE QString ObtenerNombreFicheroHash(const QString &Ruta) const;
    // `Disp` absent, Nothing or an empty text is the screen surface.
    Q_INVOKABLE bool GuardarBitmap(const QString &FileName, const QVariant &Disp = QVariant(), int PrintOr = 0,
                                   bool ForPrint = false);
    Q_INVOKABLE bool CabeTexto(QObject *obj);
    Q_INVOKABLE QString ZPad(const QVariant &num, int Digits) const;
    Q_INVOKABLE QString HexColor(qint32 LngColor) const;
    Q_INVOKABLE int HTMLFontSize(double WinSize) const;
    // ==== end of by name

    // ---- DocumentObserver ----
    void BoxPropertyChanged(int index, rf::BoxProp prop) override;
    void BoxReplaced(int index) override;
    void BoxUpdateRequested(int index) override;
    void BoxAdded(int index) override;
    void BoxRemoved(int index) override;
    void LinksChanged() override;
    void PageSizeChanged() override;
    void CurrentBoxChanged(int index) override;
    void FacesLater(bool later) override;
    // True while the diagram is being replaced, or many boxes change before
    // a full redraw: the boxes draw their faces when they are shown.
    bool DrawFacesLater() const { return m_faces->DrawFacesLater(); }
    // True while the diagram is being replaced, or many boxes change, and
    // the closing full redraw has not begun: the boxes leave the page alone,
    // since that redraw clears it and paints every box's shape again.
    bool PageShapesLater() const { return m_faces->DrawFacesLater() && RedrawsUnderWay() == 0; }
    // The full redraws of the page under way (RedibujarTodo within one
    // makes two).
    int RedrawsUnderWay() const;
    // What may be drawn over box `index`'s place on the page before its
    // face is drawn (BoxFaces::PageChangesUnder).
    PageAfterTurn PageChangesUnder(int index) { return m_faces->PageChangesUnder(index, RedrawsUnderWay() > 0); }
    // Box `index`'s face changed (BoxFaces::FaceTouched); the boxes whose
    // faces wait for a turn of their own in the next redraw.
    void FaceTouched(int index)
    {
        if (m_faces)
            m_faces->FaceTouched(index);
    }
    void FacesWaiting(std::vector<int> &boxes) { m_faces->FacesWaiting(boxes); }
    // The part of the page the window shows, in the page's pixels (empty
    // while the window is hidden).
    QRect PageViewRect() const;
    // The part of the page an edit larger than the view left to draw later
    // (app/owed_page.h).
    OwedPage &PageOwed() { return *m_owed; }
    // True when `r` (page pixels) lies wholly in that part.
    bool PageLeftToDraw(const QRect &r) const;

    // ---- editing commands (form_editing.cpp) and the mouse and keys on the
    // page and on the boxes (form_mouse.cpp) ----
    Q_PROPERTY(bool LinkMode READ LinkMode WRITE setLinkMode)
    Q_PROPERTY(QVariant LinkSource READ LinkSource WRITE setLinkSource)
    Q_PROPERTY(bool MagnetOn READ MagnetOn WRITE setMagnetOn)

public:
    Q_INVOKABLE void NuevoCuadro(const QVariant &Opt = QVariant());
    Q_INVOKABLE void Ligar(const QVariant &C1, const QVariant &C2);
    Q_INVOKABLE void LigarMulti(const QVariant &BoxIndex, bool FirstPos);
    Q_INVOKABLE void DesligarCuadro(const QVariant &Num);
    Q_INVOKABLE void ActualizarTablaL(int id);
    Q_INVOKABLE void BorrarCuadro(const QVariant &id, bool ReDib);
    Q_INVOKABLE void SendTop();
    Q_INVOKABLE void CambiarFormaCuadros(int sForma);
    Q_INVOKABLE bool HaySele() const;
    Q_INVOKABLE bool HayMultiSele() const;
    Q_INVOKABLE int SelFirst() const;
    Q_INVOKABLE int BoxSelCount(const QVariant &IndexBase = QVariant()) const;
    Q_INVOKABLE void QuitarSele();
    Q_INVOKABLE void SeleccionarTodo();
    Q_INVOKABLE void SeleccionarSele(double x1, double y1, double x2, double y2);
    Q_INVOKABLE bool isZone(double x, double y, QObject *ctl) const;
    // A value that does not convert to the code's type is a type mismatch
    // (rf::DispatchError 13) passed back to the caller.
    Q_INVOKABLE void AplicarPropiedad(qint32 Propiedad, const QVariant &valor);
    Q_INVOKABLE double GetNumDec(const QVariant &sValue) const;
    Q_INVOKABLE void Alinear(bool WoH, bool ByCenter);
    Q_INVOKABLE void Igualar(bool WoH);
    Q_INVOKABLE void Repartir(bool WoH, const QVariant &ByCenter = QVariant());
    Q_INVOKABLE void Simetria(bool IoD);
    Q_INVOKABLE bool ScaleData(float iFactor);
    Q_INVOKABLE QVariant Minimo(qint32 prop) const;
    Q_INVOKABLE bool NaN(const QVariant &Num) const;
    Q_INVOKABLE void LigarFacil();
    Q_INVOKABLE void LFacil(const QVariant &id);
    Q_INVOKABLE QString Special(const QVariant &param) const;
    // False when the clipboard refused (the error was shown).
    Q_INVOKABLE bool Copiar();
    // False when nothing was pasted.
    Q_INVOKABLE bool Pegar();
    Q_INVOKABLE void CuadroKeyEvent(int KeyCode);
    Q_INVOKABLE float NearestBorder(int Index, bool VoH, float XY);
    Q_INVOKABLE void MoveLine(QObject *ctl, float x1, float y1, float x2, float y2);

    // Event handlers of the page `cont` (X, Y page twips) and of the boxes
    // of `cuadro` (X, Y twips inside box `Index`); Button 1 left, 2 right,
    // 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt.
    Q_INVOKABLE void cont_MouseDown(int Button, int Shift, float X, float Y);
    Q_INVOKABLE void cont_MouseMove(int Button, int Shift, float X, float Y);
    Q_INVOKABLE void cont_MouseUp(int Button, int Shift, float X, float Y);
    Q_INVOKABLE void cont_KeyDown(int KeyCode, int Shift);
    Q_INVOKABLE void DocDrag_Timer();
    Q_INVOKABLE void cuadro_mouseDown(int Index, int Button, int Shift, float X, float Y);
    Q_INVOKABLE void cuadro_mouseMove(int Index, int Button, int Shift, float X, float Y);
    Q_INVOKABLE void cuadro_MouseUp(int Index, int Button, int Shift, float X, float Y);
    Q_INVOKABLE void cuadro_KeyDown(int Index, int KeyCode, int Shift);
    Q_INVOKABLE void cuadro_dblClick(int Index);

    // Canvas interaction state.
    bool LinkMode() const { return m_linkMode; }
    void setLinkMode(bool v) { m_linkMode = v; }
    QVariant LinkSource() const { return m_linkSource; }
    void setLinkSource(const QVariant &v) { m_linkSource = v; }
    bool MagnetOn() const { return m_magnetOn; }
    void setMagnetOn(bool v) { m_magnetOn = v; }
    const QList<int> &BandedBoxes() const { return m_bandedBoxes; }
    // The gesture under way on the page (app/page_input.h).
    int SnapBoxes(int i) const;
    bool Banding() const;
    bool Panning() const;
    bool DraggingBoxes() const;
    bool ResizingBox() const;
    // The band shape `sele` and the guide lines `mgline(0)`, `mgline(1)`.
    QWidget *sele() const;
    QWidget *mgline(int i) const;
    // What the page and the boxes report their mouse and keys to.
    PageInput *pageInput() const { return m_input; }

private:
    // The page's mouse and keys share the link and magnet state and the
    // page growth with the window's commands.
    friend class FormPageInputHost;
    std::unique_ptr<PageInputHost> m_inputHost;
    PageInput *m_input = nullptr;  // a child of the page

    bool m_linkMode = false;
    QVariant m_linkSource;
    bool m_magnetOn = false;
    QList<int> m_bandedBoxes;

public:
    // The menu item of that name, wherever the menu tree put it.
    QAction *MenuItem(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void BuildMenus();
    void MakeOwedPage();
    void SyncBoxes();
    void SyncContGeometry();
    void Unload();
    // The parts of Form_Load (app/form_load.cpp).
    void ChooseMenuStyle();
    void AskFirstRunQuestions();
    void RecoverAfterUncleanEnd(bool firstInstance);
    void OpenCommandLineDocument();

    // What the renderer asks of the window during a full redraw.
    rf::render::RedrawHost &RedrawHost();
    // The window's side of the services above (app/form_services.cpp).
    friend class FormRedrawHost;
    friend class FormFlattenHost;
    friend class FormLoadHost;
    friend class FormPagePicturesHost;

    std::unique_ptr<rf::Document> m_doc;
    std::unique_ptr<rf::clsCont> m_cCont;
    // The window's background work (app/document_work.h): the pictures
    // still being read for the page and the waits for them, and the undo
    // levels, among it.
    std::unique_ptr<DocumentWork> m_work;
    std::unique_ptr<rf::render::RedrawHost> m_redrawHost;
    std::unique_ptr<rf::FlattenHost> m_flattenHost;
    // Flattenings under way whose page is drawn again for the window right
    // after (a save's thumbnail, the backup's).
    int m_flattenDrawnBack = 0;
    std::unique_ptr<rf::LoadHost> m_loadHost;
    std::unique_ptr<rf::clsSurface> m_cPrint;
    cMagneticWnd *m_oMagnetic = nullptr;
    std::unique_ptr<BarHost> m_barHost;
    std::unique_ptr<WindowControlsHost> m_controlsHost;
    std::unique_ptr<WindowLayoutHost> m_layoutHost;
    std::unique_ptr<WindowLayout> m_layout;
    std::unique_ptr<BoxFacesHost> m_facesHost;
    std::unique_ptr<BoxFaces> m_faces;
    std::unique_ptr<OwedPage> m_owed;
    // What the last redraw drew from beside the page's record: the
    // document's revision and its drawing settings. The rest of an edit
    // drawn in idle time while they are the same shows again only what was
    // left to draw.
    quint64 m_revisionDrawn = 0;
    std::optional<rf::DocumentSettings> m_settingsDrawn;
    // The part of the page (page pixels) that may not hold yet what a full
    // redraw gives it: what the redraws left to draw, as far as they left
    // it since the last redraw of anything else. (The record of what is
    // left may take in more, in fewer pieces.)
    QRegion m_leftToDraw;

    // The controls, made by BuildControls.
    WindowControls m_ui;
    QPointer<QMenu> m_mFont;

    QString m_commandLine;
    bool m_saliendo = false;
    bool m_loaded = false;
    bool m_unloading = false;
    int m_pageGrowth = 0;
    // A page too large for its picture was kept at its size; the user is
    // told once the work under way is over.
    bool m_pageRefusedToTell = false;
    WindowPointer m_pointer{*this};

    // ---- the named windows and the dialogs ----
public:
    // The window's side of the named windows and the dialogs.
    rf::WindowHost &windowHost() { return *m_windowHost; }

private:
    friend class FormWindowHost;
    std::unique_ptr<rf::WindowHost> m_windowHost;

private:
    // The control face of plug-ins, in the dispatcher while the window
    // lives; made first thing in the constructor.
    std::unique_ptr<rf::DispatchFace> m_controlFace;
    std::unique_ptr<rf::DispatchFaceInstallation> m_controlFaceInstalled;
};

#undef RF_DOC_VAR_ByName
#undef RF_DOC_VAR_ByNameOwn
#undef RF_DOC_VAR_NotByName

// ---- the window's side of the menus and the main tool bar ----
class CommandHost;
// What the menus and the tool bar ask of `form` (app/form_command_host.cpp).
std::unique_ptr<CommandHost> MakeFormCommandHost(Form1 &form);
// `form.AplicarPropiedad` for the menus and the bars: a value that does not
// convert is the window's error for its callers by name; here it is logged,
// never shown, and gives false (app/form_editing.cpp).
bool AplicarPropiedadOLog(Form1 &form, qint32 Propiedad, const QVariant &valor);
class CanvasHost;
// What the handlers round the page ask of `form` (app/form_canvas_host.cpp).
std::unique_ptr<CanvasHost> MakeFormCanvasHost(Form1 &form);
