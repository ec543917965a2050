#pragma once
// A main window with the command surface installed, whose editing members
// (not all written yet in the window itself) record their calls, and the
// named windows the commands open, each a small recording dialog.
//
// A test file that includes this header also includes "moc_command_fixture.cpp".
#include "form_fixture.h"
#include "platform/dispatch.h"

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
    QStringList parts;
    for (const QVariant &a : args)
        parts << (a.typeId() == QMetaType::Bool ? (a.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                : a.toString());
    return name + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

class RecordingForm : public Form1
{
    Q_OBJECT
    Q_PROPERTY(bool LinkMode MEMBER LinkMode)
    Q_PROPERTY(QVariant LinkSource MEMBER LinkSource)
    Q_PROPERTY(bool MagnetOn MEMBER MagnetOn)

public:
    explicit RecordingForm(FormServices &services) : Form1(services) {}

    QStringList calls;
    bool LinkMode = false;
    QVariant LinkSource;
    bool MagnetOn = false;

    void Rec(const QString &name, const QVariantList &args = {}) { calls << CallText(name, args); }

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
    Q_INVOKABLE void Repartir(bool WoH, const QVariant &ByCenter) { Rec(QStringLiteral("Repartir"), {WoH, ByCenter}); }
    Q_INVOKABLE void Simetria(bool IoD) { Rec(QStringLiteral("Simetria"), {IoD}); }
    Q_INVOKABLE void SendTop() { Rec(QStringLiteral("SendTop")); }
    // A size that is not a number is a conversion error, as the real
    // command gives it.
    Q_INVOKABLE void AplicarPropiedad(int Propiedad, const QVariant &valor)
    {
        Rec(QStringLiteral("AplicarPropiedad"), {Propiedad, valor});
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
    qint32 colorAnswer = 0;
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
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    int Tipo = -1;
    QList<int> thumbnailSizes;  // mThSz_Click calls (the open window's)
    Q_INVOKABLE void mThSz_Click(int Index) { thumbnailSizes << Index; }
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
        if (shownModal)
            QTimer::singleShot(0, this, &QDialog::accept);
    }
};

class CommandFixture : public FormFixture
{
protected:
    void TearDown() override
    {
        for (const QString &n : m_registered)
            rf::Ventanas::Unregister(n);
        for (auto &[n, w] : m_windows)
            delete w.data();
        m_windows.clear();
        FormFixture::TearDown();
    }

    // A recording main window, command surface in, loaded and shown.
    std::unique_ptr<RecordingForm> Start()
    {
        auto f = std::make_unique<RecordingForm>(m_services);
        // The window registers the windows it has ("op", "sv", the property
        // windows); these tests see only the recording windows they ask for.
        for (const char *own : {"op", "sv", "ad", "cl", "sh", "ash", "gr", "gd", "fl", "lG", "ab"})
            if (!m_registered.contains(QString::fromLatin1(own)))
                rf::Ventanas::Unregister(QString::fromLatin1(own));
        for (const QString &name : m_registered)
            RegisterRecording(name);
        rf::InstallCommandSurface(*f);
        f->Show();
        f->calls.clear();
        return f;
    }

    // Registers recording windows for these names.
    void Windows(std::initializer_list<const char *> names)
    {
        for (const char *n : names) {
            const QString name = QString::fromLatin1(n);
            m_registered << name;
            RegisterRecording(name);
        }
    }
    void RegisterRecording(const QString &name)
    {
        rf::Ventanas::Register(name, [this, name](rf::WindowHost &, QWidget *owner) -> QWidget * {
            auto *w = new TestWindow(name, owner);
            if (name == QLatin1String("ad")) {
                auto *tabs = new ctlTabs(w);
                tabs->setObjectName(QStringLiteral("tabs"));
                tabs->setTabs(5);
            }
            m_windows[name] = w;
            return w;
        });
    }
    TestWindow *Win(const char *name)
    {
        auto it = m_windows.find(QString::fromLatin1(name));
        return it == m_windows.end() ? nullptr : it->second.data();
    }

    QStringList m_registered;
    std::map<QString, QPointer<TestWindow>> m_windows;
};
