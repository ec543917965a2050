/*
 * Records what the menus and the tool bar make the program do, so that tests can compare it as
 * plain text. A command reaches RecordingCommandHost, which calls the RecordingForm member of that
 * name, where it is added to the list of calls, or hands it to the host made by
 * MakeFormCommandHost. Windows opened by name are TestWindow dialogs, built by factories that
 * CommandFixture registers in rf::Ventanas. A test names the windows it wants with Windows(), gets
 * the form from Start(), triggers commands, then reads the form's calls and the dialogs found
 * through Win().
 */
#pragma once
// A main window whose menus and main tool bar ask for their commands through
// a recording CommandHost, whose editing members (reached by name by the
// bars, and by the recording host) record their calls, and the named windows
// the commands open, each a small recording dialog.
//
// A test file that includes this header also includes "moc_command_fixture.cpp".
#include "form_fixture.h"
#include "platform/dispatch.h"

#include "app/command_host.h"
#include "app/command_surface.h"
#include "model/document.h"
#include "app/main_window.h"
#include "app/ventanas.h"
#include "controls/tab_strip.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <map>
#include <memory>

// Text form of a call: "Name(a,b)".
inline QString CallText(const QString &name, const QVariantList &args)
{
    // A value that has no text form adds an empty part, so its comma still shows that it was
    // passed.
    QStringList parts;
    for (const QVariant &a : args)
        parts << (a.typeId() == QMetaType::Bool ? (a.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                : a.toString());
    // {3, false} for BorrarCuadro gives "BorrarCuadro(3,false)"; an empty list keeps its
    // parentheses, as in "Undo()".
    return name + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The invokable members and the MEMBER properties can be reached by name through the meta-object,
// and directly through a RecordingForm reference. Renaming one, or changing its parameters,
// changes both that lookup and the text the tests compare.
class RecordingForm : public Form1
{
    Q_OBJECT
    Q_PROPERTY(bool LinkMode MEMBER LinkMode)
    Q_PROPERTY(QVariant LinkSource MEMBER LinkSource)
    Q_PROPERTY(bool MagnetOn MEMBER MagnetOn)

public:
    explicit RecordingForm(FormServices &services) : Form1(services) {}

    // In the order the calls came. Start() empties it once the window is shown, so a test finds
    // only what it caused itself.
    QStringList calls;
    // These three are state, not calls: the host writes them directly and nothing is added to the
    // list of calls.
    bool LinkMode = false;
    QVariant LinkSource;
    bool MagnetOn = false;

    void Rec(const QString &name, const QVariantList &args = {}) { calls << CallText(name, args); }

    // Besides recording, this really adds a box to the document, so that later commands have one
    // to work on. Opt is recorded but does not change the box.
    Q_INVOKABLE int NuevoCuadro(int Opt)
    {
        Rec(QStringLiteral("NuevoCuadro"), {Opt});
        const int n = doc().AddBoxFromBox0();
        doc().SetBoxValue(n, rf::BoxProp::Visible, true);
        return n;
    }
    Q_INVOKABLE void BorrarCuadro(int id, bool ReDib)
    {
        Rec(QStringLiteral("BorrarCuadro"), {id, ReDib});
        // The last box is not removed; that answer clears the selection instead. Other answers
        // need nothing more here.
        if (doc().RemoveBox(id) == rf::RemoveResult::OnlyBoxLeft)
            doc().QuitarSele();
    }
    Q_INVOKABLE void SeleccionarTodo() { Rec(QStringLiteral("SeleccionarTodo")); }
    Q_INVOKABLE void Copiar() { Rec(QStringLiteral("Copiar")); }
    Q_INVOKABLE void Pegar() { Rec(QStringLiteral("Pegar")); }
    Q_INVOKABLE void Undo() { Rec(QStringLiteral("Undo")); }
    Q_INVOKABLE void DesligarCuadro(const QVariant &Num) { Rec(QStringLiteral("DesligarCuadro"), {Num}); }
    Q_INVOKABLE void CambiarFormaCuadros(int sForma) { Rec(QStringLiteral("CambiarFormaCuadros"), {sForma}); }
    Q_INVOKABLE void Alinear(bool WoH, bool ByCenter) { Rec(QStringLiteral("Alinear"), {WoH, ByCenter}); }
    Q_INVOKABLE void Igualar(bool WoH) { Rec(QStringLiteral("Igualar"), {WoH}); }
    // ByCenter is a variant here, unlike in Alinear, so an argument left out can be told from
    // false: an invalid variant is recorded as "Repartir(true,)".
    Q_INVOKABLE void Repartir(bool WoH, const QVariant &ByCenter) { Rec(QStringLiteral("Repartir"), {WoH, ByCenter}); }
    Q_INVOKABLE void Simetria(bool IoD) { Rec(QStringLiteral("Simetria"), {IoD}); }
    Q_INVOKABLE void SendTop() { Rec(QStringLiteral("SendTop")); }
    // A size that is not a number is a conversion error, as the real
    // command gives it.
    Q_INVOKABLE void AplicarPropiedad(int Propiedad, const QVariant &valor)
    {
        // Recorded before the check, so a refused value still appears among the calls.
        Rec(QStringLiteral("AplicarPropiedad"), {Propiedad, valor});
        // Only property 14 is checked: "12.5" passes, while "abc" or an empty text throws.
        if (Propiedad == 14) {
            bool ok = false;
            valor.toString().toDouble(&ok);
            if (!ok)
                throw rf::DispatchError(13, QStringLiteral("Type mismatch"), QStringLiteral("AplicarPropiedad"));
        }
    }
    Q_INVOKABLE void mHTML_Click() { Rec(QStringLiteral("mHTML_Click")); }
    Q_INVOKABLE void mBMP_Click() { Rec(QStringLiteral("mBMP_Click")); }
    Q_INVOKABLE void Ayuda(const QString &Tema, bool SegundaLinea) { Rec(QStringLiteral("Ayuda"), {Tema, SegundaLinea}); }
    Q_INVOKABLE int RedibujarTodo()
    {
        Rec(QStringLiteral("RedibujarTodo"));
        // Qualified because this member hides the one in Form1; the real redraw still runs after
        // the recording.
        Form1::RedibujarTodo(nullptr, false, 0, false);
        return 0;
    }
    Q_INVOKABLE void LetUpdateCuadros(bool bValor) { Rec(QStringLiteral("LetUpdateCuadros"), {bValor}); }
    Q_INVOKABLE void HourGlass(bool Activate) { Rec(QStringLiteral("HourGlass"), {Activate}); }
    Q_INVOKABLE void CargarEsquema(const QString &Ruta, int OptNum) { Rec(QStringLiteral("CargarEsquema"), {Ruta, OptNum}); }
    Q_INVOKABLE qint32 WinApplyColor(int wacColor)
    {
        Rec(QStringLiteral("WinApplyColor"), {wacColor});
        return colorAnswer;
    }
    // What WinApplyColor answers to a caller by name; a test sets it beforehand. The recording
    // host drops the answer.
    qint32 colorAnswer = 0;
    // Only records and answers -1, whatever Cancel holds. It closes nothing, so a test of the exit
    // command keeps its window.
    Q_INVOKABLE int Form_QueryUnload(int Cancel, int UnloadMode)
    {
        Rec(QStringLiteral("Form_QueryUnload"), {Cancel, UnloadMode});
        return -1;
    }
};

// A named window that records how it was shown; modal ones close at once.
class TestWindow : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int Tipo MEMBER Tipo)

public:
    explicit TestWindow(const QString &name, QWidget *owner) : QDialog(owner)
    {
        setObjectName(name);
        // The dialog must outlive its closing, because tests read its fields afterwards; the
        // fixture's TearDown() deletes it if its owner has not.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // -1 means that no command has set a kind yet.
    int Tipo = -1;
    QList<int> thumbnailSizes;  // thumbnail sizes asked (the open window's)
    Q_INVOKABLE void mThSz_Click(int Index) { thumbnailSizes << Index; }
    // Counts each show, whereas shownModal and ownerAtShow describe the latest one only.
    int timesShown = 0;
    bool shownModal = false;
    QWidget *ownerAtShow = nullptr;

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        ++timesShown;
        shownModal = isModal() || windowModality() != Qt::NonModal;
        ownerAtShow = parentWidget();
        // The zero timer fires once the event loop runs, after the show is complete. A dialog run
        // with exec() thus returns Accepted by itself instead of blocking the test.
        if (shownModal)
            QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// What the menus and the main tool bar ask of the window, recorded: a
// command the recording window has a member of its own for goes to that
// member, which records it and stands in for it; the other commands, the
// named windows and the desktop go to the window's own side. The recording
// windows take the settings the commands give them.
class RecordingCommandHost final : public CommandHost
{
public:
    // Keeps only a reference to the form, which must therefore outlive the host. The second host
    // works on the same form and serves the commands that are not recorded.
    explicit RecordingCommandHost(RecordingForm &form) : m_form(form), m_real(MakeFormCommandHost(form)) {}

    rf::Document &Doc() override { return m_real->Doc(); }
    QWidget *Window() override { return m_real->Window(); }
    QMenuBar *MenuBar() override { return m_real->MenuBar(); }
    QWidget *ToolStrip() override { return m_real->ToolStrip(); }

    void NuevoEsquema() override { m_real->NuevoEsquema(); }
    void CargarEsquema(const QString &Ruta, int OptNum) override { m_form.CargarEsquema(Ruta, OptNum); }
    void Exportar(const QString &item) override
    {
        // The item names compare exactly; just these two exports are recorded, the rest run for
        // real.
        if (item == QLatin1String("mHTML"))
            m_form.mHTML_Click();
        else if (item == QLatin1String("mBMP"))
            m_form.mBMP_Click();
        else
            m_real->Exportar(item);
    }
    void Salir() override { m_form.Form_QueryUnload(0, 0); }

    void NuevoCuadro() override { m_form.NuevoCuadro(0); }
    // The redraw flag is always false here, so deleting box 3 is recorded as
    // "BorrarCuadro(3,false)".
    void BorrarCuadro(int index) override { m_form.BorrarCuadro(index, false); }
    void LetUpdateCuadros(bool on) override { m_form.LetUpdateCuadros(on); }
    void HourGlass(bool on) override { m_form.HourGlass(on); }
    // Leaves no entry in the calls; a test checks LinkMode and LinkSource, which holds the
    // selection's text at this moment.
    void ArmarLigadura() override
    {
        m_form.LinkMode = true;
        m_form.LinkSource = m_form.cuadroselText();
    }
    void DesligarActual() override { m_form.DesligarCuadro(m_form.cuadroselText()); }
    void SeleccionarTodo() override { m_form.SeleccionarTodo(); }
    void Copiar() override { m_form.Copiar(); }
    void Pegar() override { m_form.Pegar(); }
    void Undo() override { m_form.Undo(); }
    void CambiarFormaCuadros(int sForma) override { m_form.CambiarFormaCuadros(sForma); }
    void Alinear(bool WoH, bool ByCenter) override { m_form.Alinear(WoH, ByCenter); }
    void Igualar(bool WoH) override { m_form.Igualar(WoH); }
    void SetMagnetOn(bool on) override { m_form.MagnetOn = on; }
    bool AplicarPropiedad(qint32 Propiedad, const QVariant &valor) override
    {
        // Turns the conversion error thrown by the form into a false answer, as for property 14
        // with "abc". Exceptions of other types pass through.
        try {
            m_form.AplicarPropiedad(Propiedad, valor);
            return true;
        } catch (const rf::DispatchError &) {
            return false;
        }
    }
    void WinApplyColor(int wacColor) override { m_form.WinApplyColor(wacColor); }
    void RedibujarTodo() override { m_form.RedibujarTodo(); }

    bool WindowAvailable(const QString &name) override { return m_real->WindowAvailable(name); }
    QWidget *FindWindow(const QString &name) override { return m_real->FindWindow(name); }
    QWidget *LoadWindow(const QString &name) override { return m_real->LoadWindow(name); }
    QWidget *ShowWindow(const QString &name, int modal, bool owned) override
    {
        return m_real->ShowWindow(name, modal, owned);
    }
    bool HasToolbarDock() override { return m_real->HasToolbarDock(); }
    void LoadToolbar(const QString &id) override { m_real->LoadToolbar(id); }
    void AbrirAyuda() override { m_real->AbrirAyuda(); }
    bool AbrirEnEscritorio(const QUrl &url, const std::function<void()> &nadaAbrio) override
    {
        return m_real->AbrirEnEscritorio(url, nadaAbrio);
    }
    bool IniciarPrograma(const QString &program, const QStringList &args) override
    {
        return m_real->IniciarPrograma(program, args);
    }

    void SetSaveKind(QWidget *sv, int tipo) override
    {
        // The cast gives null for a null pointer as well as for another class, so both cases go to
        // the real host.
        if (auto *t = qobject_cast<TestWindow *>(sv))
            t->Tipo = tipo;
        else
            m_real->SetSaveKind(sv, tipo);
    }
    void SetColorTarget(QWidget *cl, int tipo) override
    {
        if (auto *t = qobject_cast<TestWindow *>(cl))
            t->Tipo = tipo;
        else
            m_real->SetColorTarget(cl, tipo);
    }
    void SelectAdvancedTab(QWidget *ad, int tab) override
    {
        // A recording window without a "tabs" child ignores the request; RegisterRecording() adds
        // that strip to "ad" only.
        if (!qobject_cast<TestWindow *>(ad))
            m_real->SelectAdvancedTab(ad, tab);
        else if (auto *tabs = ad->findChild<ctlTabs *>(QStringLiteral("tabs")))
            tabs->setSelectedTab(qint16(tab));
    }
    void SetOpenThumbnailSize(int index) override
    {
        if (auto *t = qobject_cast<TestWindow *>(FindWindow(QStringLiteral("op"))))
            t->mThSz_Click(index);
        else
            m_real->SetOpenThumbnailSize(index);
    }
    // A recording picture selector holds a plain object "lista" for its list.
    void SetSelectorThumbnailSide(int side) override
    {
        QWidget *ms = FindWindow(QStringLiteral("ms"));
        // A selector that is not open gives null here too, and is left to the real host.
        if (!qobject_cast<TestWindow *>(ms)) {
            m_real->SetSelectorThumbnailSide(side);
            return;
        }
        // On a plain object setProperty() creates dynamic properties, which a test reads back. The
        // test adds "lista" itself; without it nothing is set.
        if (QObject *list = ms->findChild<QObject *>(QStringLiteral("lista")))
            for (const char *p : {"IconWidth", "IconHeight", "ItemHeight"})
                list->setProperty(p, side);
    }

private:
    RecordingForm &m_form;
    std::unique_ptr<CommandHost> m_real;
};

class CommandFixture : public FormFixture
{
protected:
    void TearDown() override
    {
        // The factories capture this fixture, so they must not stay registered after it is gone.
        for (const QString &n : m_registered)
            rf::Ventanas::Unregister(n);
        // A dialog that was deleted with its owner has left a null QPointer, and deleting null
        // does nothing.
        for (auto &[n, w] : m_windows)
            delete w.data();
        m_windows.clear();
        FormFixture::TearDown();
    }

    // A recording main window, recording menus and tool bar in, loaded and
    // shown.
    std::unique_ptr<RecordingForm> Start()
    {
        auto f = std::make_unique<RecordingForm>(m_services);
        // The window registers the windows it has ("op", "sv", the property
        // windows); these tests see only the recording windows they ask for.
        for (const char *own : {"op", "sv", "ad", "cl", "sh", "ash", "gr", "gd", "fl", "lG", "ab"})
            if (!m_registered.contains(QString::fromLatin1(own)))
                rf::Ventanas::Unregister(QString::fromLatin1(own));
        // Repeated after the form is built, since its constructor registers its own windows and
        // may have taken over these names.
        for (const QString &name : m_registered)
            RegisterRecording(name);
        // Each of the two hosts owns a real host of its own. They go in before Show(), and what
        // start-up records is cleared below.
        rf::ReplaceCommands(std::make_unique<RecordingCommandHost>(*f), std::make_unique<RecordingCommandHost>(*f));
        f->Show();
        f->calls.clear();
        return f;
    }

    // Registers recording windows for these names.
    void Windows(std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            const QString name = QString::fromLatin1(n);
            // Being in this list spares the name from the unregistering in Start() and has
            // TearDown() remove it.
            m_registered << name;
            RegisterRecording(name);
        }
    }
    void RegisterRecording(const QString &name)
    {
        // The factory runs when the window is first needed, not now, so Win() gives null until a
        // command has opened it.
        rf::Ventanas::Register(name, [this, name](rf::WindowHost &, QWidget *owner) -> QWidget * {
            auto *w = new TestWindow(name, owner);
            if (name == QLatin1String("ad")) {
                auto *tabs = new ctlTabs(w);
                tabs->setObjectName(QStringLiteral("tabs"));
                tabs->setTabs(5);
            }
            // If the window is made again under the same name, Win() gives the newer one.
            m_windows[name] = w;
            return w;
        });
    }
    // Null both for a window never made and for one already destroyed.
    TestWindow *Win(const char *name)
    {
        auto it = m_windows.find(QString::fromLatin1(name));
        return it == m_windows.end() ? nullptr : it->second.data();
    }

    QStringList m_registered;
    std::map<QString, QPointer<TestWindow>> m_windows;
};
