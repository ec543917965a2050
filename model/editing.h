#pragma once
// The editing commands of the main window over the document model: creating,
// linking, deleting and re-ordering boxes, giving them another shape, and
// applying one property to every selected box (`AplicarPropiedad`).
//
// Each command works on an rf::Document and ends with the one full redraw it
// needs, asked of the window through EditingHost. The window's by-name
// members (`NuevoCuadro`, `BorrarCuadro`...) forward here.
//
// Loops over the boxes never let pending events run: nothing here calls
// QCoreApplication::processEvents, so no timer or input handler can change
// the document in the middle of a command.
#include "model/codes.h"
#include "model/document.h"
#include "platform/notices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class QUrl;

namespace rf {

// What the editing commands need of the main window: the full redraw, texts
// of the language file, the window order of box faces, and the ways out to
// the desktop that a hyperlink takes. Tests supply their own.
class EditingHost {
public:
    virtual ~EditingHost();

    // `RedibujarTodo` on the screen surface with grid and background
    // (SinCuadricula False, SinFondo False) and the given NumOpt: 0 an
    // ordinary redraw with an undo snapshot, 97/98 the drag variants, 99 no
    // snapshot.
    virtual void RedibujarTodo(int NumOpt) = 0;
    // Text of key `key` of the language file's "messages" section.
    virtual QString LeerMensaje(const QString &key) = 0;
    // `ZOrder` of the face of box `index`: 0 to the front, 1 to the back.
    // Only the window order changes, never the paint order of the diagram.
    virtual void ZOrder(int index, int position);
    // `CargarEsquema(Ruta, OptNum)`: open a document (link type 1).
    virtual void CargarEsquema(const QString &Ruta, int OptNum);
    // Opens an address or file with the desktop's handler; false on failure.
    // Default: QDesktopServices::openUrl.
    virtual bool OpenUrl(const QUrl &url);
    // Starts a program with an argument list, never through a shell; false
    // when it could not be started. Default: QProcess::startDetached.
    virtual bool StartProgram(const QString &program, const QStringList &arguments);
    // The hourglass pointer around long commands (default: ::HourGlass).
    virtual void HourGlass(bool on);

    // The messages the commands give, in the order given. No command shows
    // a message itself: the window shows these once the command and its
    // redraw are over, so that nothing a message box lets run meets the
    // diagram halfway through a change.
    void Avisar(Notice notice) { m_avisos.append(std::move(notice)); }
    // The messages given so far, handed over once.
    Notices TakeNotices() { return std::exchange(m_avisos, Notices()); }

private:
    Notices m_avisos;
};

// A message whose text and title come from the language file by key, given
// to the host for the window to show.
void MensajeIdioma(EditingHost &host, const QString &key, int style, const QString &titleKey);

// Message keys of this module (section "messages" of the language files).
inline constexpr const char *kMsgLastBox = "33";        // the last box cannot go
inline constexpr const char *kMsgRunFailed = "14";      // link program did not start
inline constexpr const char *kMsgTitleError = "c6";
inline constexpr const char *kMsgBadScale = "badscale";  // factor not above zero
inline constexpr const char *kMsgRunLink = "runlink";    // confirm starting a program
inline constexpr const char *kMsgRunLinkTitle = "runlinktitle";
inline constexpr const char *kMsgOpenLink = "openlink";  // confirm opening what could run code

// ---- creating, linking and deleting boxes ----

// `NuevoCuadro(Opt)`: a new box at the next index, a copy of box 0, placed
// 120 twips right of and below the current box and taking its back and text
// colours, font name, bold, italic, underline, alignment and Tag. Redraws
// (NumOpt 0) unless `Opt` is 99. Returns the new index.
int NuevoCuadro(Document &doc, EditingHost &host, const QVariant &Opt = QVariant());

// `Ligar(C1, C2)`: appends the link "C1,C2" (numbers or their text). False
// when an argument is not a whole number or names no box (nothing added).
bool Ligar(Document &doc, const QVariant &C1, const QVariant &C2);

// `LigarMulti(BoxIndex, FirstPos)`: one link between `BoxIndex` and each
// entry of `BandedBoxes`, in order: BoxIndex -> e when FirstPos, else
// e -> BoxIndex. Entries that no longer name a box are skipped. Returns the
// number of links added.
int LigarMulti(Document &doc, const QList<int> &BandedBoxes, const QVariant &BoxIndex, bool FirstPos);

// `DesligarCuadro(Num)`: removes every link whose parent or child is box
// `Num` (its numeric value); a value that is no number removes nothing.
void DesligarCuadro(Document &doc, const QVariant &Num);

// `ActualizarTablaL(id)`: lowers by one every link index that is >= id.
void ActualizarTablaL(Document &doc, int id);

// Outcome of `BorrarCuadro`.
enum class BorrarResult {
    Deleted,      // the box is gone, later boxes one index lower
    LastBoxKept,  // it was the only box: links and selection cleared
    NoSuchBox,    // the index names no box (or is no number): nothing done
};

// `BorrarCuadro(id, ReDib)`: deletes box `id` (its links go, later boxes and
// link indices move down one). When it is the last box, message 33 is given
// to the host (title "c6", exclamation) and the selection is cleared. With ReDib the page
// is redrawn (NumOpt 0) after any change.
BorrarResult BorrarCuadro(Document &doc, EditingHost &host, const QVariant &id, bool ReDib);

// The "Eliminar cuadro" command: with box faces suspended and the hourglass
// on, deletes the lowest selected box until none is selected, then resumes
// the faces and redraws once. Message 33 (when the last box was reached) is
// given to the host after the loop. Returns the number of boxes deleted.
int BorrarSeleccion(Document &doc, EditingHost &host);

// `SendTop()`: moves the first selected box to the highest index (drawn over
// all others) with everything it holds, its selection included; the boxes
// after it move down one index, every link follows its boxes, and the face
// of the moved box goes to the front of the window order. Nothing selected:
// nothing happens (no redraw). Returns the new index or -1.
int SendTop(Document &doc, EditingHost &host);

// `CambiarFormaCuadros(sForma)`: `Shape` of every selected box, then a redraw.
void CambiarFormaCuadros(Document &doc, EditingHost &host, int sForma);

// `LetUpdateCuadros(bValor)`: `LetUpdate` of every box.
void LetUpdateCuadros(Document &doc, bool bValor);

// ---- box property commands ----

// `AplicarPropiedad(Propiedad, valor)`: applies one property to every
// selected box, then redraws (NumOpt 0). Codes (value taken as):
//   0 Alignment (16-bit)      8 BackStyle (16-bit)     15 window order: ZOrder(value)
//   1 BackColor (32-bit)      9 AutoSize (truth)       16 BackColor lighter (value > 0)
//   2 ForeColor (32-bit)     10 Height (single)           or darker (value <= 0) by |value|
//   3 FontBold (truth)       11 Width (single)        17 scale: Width, Height, Left, Top
//   4 FontItalic (truth)     12 Tag (text)                times GetNumDec(value), then the
//   5 FontUnderline (truth)  13 font name (text), then    selection shifted so that the
//   6 FontStrikethru (truth)    the box repaints          diagram's top left corner stays
//   7 Caption (text)         14 FontSize (16-bit)     20 TRANSPARENT (truth)
//                                                     21 Margin (single)
//                                                     22 AutoSize toggled (value unused)
// Other codes (18, 19...) change nothing. The redraw follows also when no
// box is selected or the code is unknown; with no box selected the value is
// not looked at. The value is converted at the first selected box: when it
// does not convert to the code's type the walk stops there, no box changes,
// nothing is redrawn and the result is `ValorNoConvertible` (the by-name
// face passes that back to its caller as a type mismatch). For code 17 a
// scale factor that is not a number above zero is refused with a message
// given to the host (`FactorRechazado`, nothing changed or redrawn): scaling by it would
// collapse or mirror the diagram.
enum class ResultadoPropiedad { Aplicada, ValorNoConvertible, FactorRechazado };
ResultadoPropiedad AplicarPropiedad(Document &doc, EditingHost &host, qint32 Propiedad, const QVariant &valor);

// `GetNumDec(sValue)`: the leading decimal number of the value's text, with
// a comma read as a decimal point ("1,5" and "1.5" give 1.5, "2x" 2, "abc"
// 0, "1.000,5" 1).
double GetNumDec(const QVariant &sValue);


// Copies what a box record carries from `src` to `dst` (geometry, caption,
// font, colours, shape, hyperlink, picture when `src` uses one, extra
// values); `selection` also copies `BorderStyle`. What a record does not
// hold (line colour, shadow flags, remark, the box's own tag property,
// LetUpdate) stays as `dst` had it.
void CopyRecordFields(const BoxData &src, BoxData &dst, bool selection);

}  // namespace rf
