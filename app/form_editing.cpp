// Form1: the editing commands reached by name. Each forwards to the command
// of app/core over the document, which ends with the one full redraw it
// needs through FormEditingHost.
#include "app/box_control.h"
#include "app/box_record_io.h"
#include "docfile/box_record.h"
#include "model/arrange.h"
#include "model/box_clipboard.h"
#include "model/hyperlink.h"
#include "app/main_window.h"
#include "model/editing.h"
#include "model/idioma.h"
#include "platform/dispatch.h"
#include "platform/message_service.h"
#include "platform/rounding.h"

#include <QDebug>
#include <QLabel>

// ------------------------------------------------------------------- host

namespace {

// The main window's side of the editing commands: the full redraw, texts
// of the language file, the window order of box faces and opening
// documents. One host serves one command. The command's messages, and the
// failures of the redraws it asks for, are kept in order and shown when the
// host goes, that is once the command is over.
class FormEditingHost : public rf::EditingHost
{
public:
    explicit FormEditingHost(Form1 &form) : m_form(form) {}
    ~FormEditingHost() override;
    FormEditingHost(const FormEditingHost &) = delete;
    FormEditingHost &operator=(const FormEditingHost &) = delete;

    void RedibujarTodo(int NumOpt) override;
    QString LeerMensaje(const QString &key) override;
    void ZOrder(int index, int position) override;
    void CargarEsquema(const QString &Ruta, int OptNum) override;

private:
    Form1 &m_form;
};


FormEditingHost::~FormEditingHost()
{
    rf::TellNotices(TakeNotices(), &m_form);
}

void FormEditingHost::RedibujarTodo(int NumOpt)
{
    // The redraw's failures join the command's messages, in the order they
    // came, to be shown when the command is over.
    for (rf::Notice &n : m_form.RedibujarSinAvisar(false, NumOpt, false))
        Avisar(std::move(n));
}

QString FormEditingHost::LeerMensaje(const QString &key)
{
    return modIdioma::LeerMensaje(key);
}

void FormEditingHost::ZOrder(int index, int position)
{
    qzmBox *b = m_form.cuadro(index);
    if (!b)
        return;
    // The page keeps the boxes' window order; its size grip lies over them.
    b->ZOrder(position);
}

void FormEditingHost::CargarEsquema(const QString &Ruta, int OptNum)
{
    m_form.CargarEsquema(Ruta, OptNum);
}

} // namespace

std::unique_ptr<rf::EditingHost> MakeFormEditingHost(Form1 &form)
{
    return std::make_unique<FormEditingHost>(form);
}

// ------------------------------------------- creating, linking, deleting

void Form1::NuevoCuadro(const QVariant &Opt)
{
    FormEditingHost h(*this);
    rf::NuevoCuadro(*m_doc, h, Opt);
}

void Form1::Ligar(const QVariant &C1, const QVariant &C2)
{
    rf::Ligar(*m_doc, C1, C2);
}

void Form1::LigarMulti(const QVariant &BoxIndex, bool FirstPos)
{
    rf::LigarMulti(*m_doc, m_bandedBoxes, BoxIndex, FirstPos);
}

void Form1::DesligarCuadro(const QVariant &Num)
{
    rf::DesligarCuadro(*m_doc, Num);
}

void Form1::ActualizarTablaL(int id)
{
    rf::ActualizarTablaL(*m_doc, id);
}

void Form1::BorrarCuadro(const QVariant &id, bool ReDib)
{
    FormEditingHost h(*this);
    rf::BorrarCuadro(*m_doc, h, id, ReDib);
}

void Form1::SendTop()
{
    FormEditingHost h(*this);
    rf::SendTop(*m_doc, h);
}

void Form1::CambiarFormaCuadros(int sForma)
{
    FormEditingHost h(*this);
    rf::CambiarFormaCuadros(*m_doc, h, sForma);
}

// --------------------------------------------------------------- selection

bool Form1::HaySele() const
{
    return m_doc->HaySele();
}

bool Form1::HayMultiSele() const
{
    return m_doc->HayMultiSele();
}

int Form1::SelFirst() const
{
    return m_doc->SelFirst();
}

int Form1::BoxSelCount(const QVariant &IndexBase) const
{
    Q_UNUSED(IndexBase);
    return m_doc->BoxSelCount();
}

void Form1::QuitarSele()
{
    m_doc->QuitarSele();
}

void Form1::SeleccionarTodo()
{
    m_doc->SeleccionarTodo();
}

void Form1::SeleccionarSele(double x1, double y1, double x2, double y2)
{
    m_doc->SeleccionarSele(x1, y1, x2, y2);
}

bool Form1::isZone(double x, double y, QObject *ctl) const
{
    if (auto *box = qobject_cast<qzmBox *>(ctl))
        return m_doc->IsValidIndex(box->Index()) && m_doc->isZone(x, y, box->Index());
    auto *w = qobject_cast<QWidget *>(ctl);
    if (!w)
        return false;
    // Any other control: its place on its container in twips and its Tag.
    const double left = w->x() * double(rf::kTwipsPerPixel);
    const double top = w->y() * double(rf::kTwipsPerPixel);
    const double width = w->width() * double(rf::kTwipsPerPixel);
    const double height = w->height() * double(rf::kTwipsPerPixel);
    return left < x && x < left + width && top < y && y < top + height
           && !w->property("Tag").toString().isEmpty();
}

// ------------------------------------------------------ box property commands

void Form1::AplicarPropiedad(qint32 Propiedad, const QVariant &valor)
{
    FormEditingHost h(*this);
    if (rf::AplicarPropiedad(*m_doc, h, Propiedad, valor) == rf::ResultadoPropiedad::ValorNoConvertible)
        throw rf::DispatchError(13, QStringLiteral("Type mismatch"), QStringLiteral("AplicarPropiedad"));
}

double Form1::GetNumDec(const QVariant &sValue) const
{
    return rf::GetNumDec(sValue);
}

// ---------------------------------------------------------------- arrangement

void Form1::Alinear(bool WoH, bool ByCenter)
{
    FormEditingHost h(*this);
    rf::Alinear(*m_doc, h, WoH, ByCenter);
}

void Form1::Igualar(bool WoH)
{
    FormEditingHost h(*this);
    rf::Igualar(*m_doc, h, WoH);
}

void Form1::Repartir(bool WoH, const QVariant &ByCenter)
{
    FormEditingHost h(*this);
    rf::Repartir(*m_doc, h, WoH, ByCenter);
}

void Form1::Simetria(bool IoD)
{
    FormEditingHost h(*this);
    rf::Simetria(*m_doc, h, IoD);
}

bool Form1::ScaleData(float iFactor)
{
    FormEditingHost h(*this);
    return rf::ScaleData(*m_doc, h, double(iFactor));
}

QVariant Form1::Minimo(qint32 prop) const
{
    return rf::Minimo(*m_doc, prop);
}

bool Form1::NaN(const QVariant &Num) const
{
    return rf::NaN(Num);
}

// ------------------------------------------------ easy mode and hyperlinks

void Form1::LigarFacil()
{
    rf::LigarFacil(*m_doc);
}

void Form1::LFacil(const QVariant &id)
{
    rf::LFacil(*m_doc, id);
}

QString Form1::Special(const QVariant &param) const
{
    return rf::Special(param, rf::SystemHyperlinkEnvironment());
}

// ----------------------------------------------------------------- clipboard

namespace {

// A clipboard failure reaches the user as one message; the program goes on.
void ClipboardFailed(Form1 &form, const rf::ClipboardError &error)
{
    rf::MsgBox(error.Description, rf::MsgCritical, modIdioma::LeerMensaje(QString::fromLatin1(rf::kMsgTitleError)),
               &form);
}

} // namespace

bool Form1::Copiar()
{
    rf::DocfileRecords io;
    rf::ClipboardError error;
    if (rf::Copiar(*m_doc, io, &error))
        return true;
    ClipboardFailed(*this, error);
    return false;
}

bool Form1::Pegar()
{
    // A font missing from this machine is reported once for all the
    // pasted boxes.
    const rf::FontReportScope fontReports;
    rf::DocfileRecords io;
    FormEditingHost h(*this);
    rf::ClipboardError error;
    const auto pasted = rf::Pegar(*m_doc, h, io, &error);
    if (error.IsSet())
        ClipboardFailed(*this, error);
    return pasted.has_value();
}

bool AplicarPropiedadOLog(Form1 &form, qint32 Propiedad, const QVariant &valor)
{
    try {
        form.AplicarPropiedad(Propiedad, valor);
        return true;
    } catch (const rf::DispatchError &e) {
        qWarning().noquote() << "command AplicarPropiedad failed:" << e.number << e.description;
        return false;
    }
}
