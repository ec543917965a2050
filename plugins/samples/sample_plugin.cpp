// A sample plug-in library: it adds one entry to each of the program's
// plug-in menus and drives the main window by name through the caller the
// program hands it.
//   EntryPoint  makes a new box and writes the interface language's file
//               name into it.
//   Exportar    saves the diagram to the file named in `RutaExportar`.
//   Ayuda       counts its calls and keeps the language's file name.
//   Fallar      calls a member the main window lacks (the error comes back
//               to the plug-in) and then fails itself.
//   Salir       asks the program to end.
#include "plugins/plugin_interface.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <stdexcept>

namespace {

rf::PluginCaller *g_caller = nullptr;

class Muestra : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString RutaExportar MEMBER m_rutaExportar)
    Q_PROPERTY(int Numero MEMBER m_numero)
    Q_PROPERTY(int LlamadasAyuda MEMBER m_llamadasAyuda)
    Q_PROPERTY(QString Idioma MEMBER m_idioma)
    Q_PROPERTY(int UltimoError MEMBER m_ultimoError)

public:
    Muestra()
    {
        setObjectName(QStringLiteral("qzmmuestra.muestra"));
        m_rutaExportar = QDir::temp().filePath(QStringLiteral("qzmmuestra.qzm"));
    }

    Q_INVOKABLE void Main(QObject *host, int n)
    {
        m_host = host;
        m_numero = n;
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(QColor(0, 128, 0));
        Call("AddPluginMenu", {n, QStringLiteral("Muestra: nuevo cuadro"), QStringLiteral("EntryPoint"), icon});
        Call("AddPluginMenu", {n, QStringLiteral("Muestra: fallar"), QStringLiteral("Fallar")});
        Call("AddPluginMenu", {n, QStringLiteral("Muestra: salir"), QStringLiteral("Salir")});
        Call("AddExportMenu", {n, QStringLiteral("Muestra: exportar"), QStringLiteral("Exportar")});
        Call("AddHelpMenu", {n, QStringLiteral("Muestra: ayuda"), QStringLiteral("Ayuda")});
    }

    Q_INVOKABLE void EntryPoint()
    {
        Call("NuevoCuadro", {});
        // The new box is the last one of the array.
        QObject *last = nullptr;
        for (int i = 0;; ++i) {
            int err = 0;
            QObject *box = g_caller->Call(m_host, QStringLiteral("cuadro"), {i}, rf::PluginCaller::Any, &err)
                               .value<QObject *>();
            if (err || !box)
                break;
            last = box;
        }
        if (last)
            g_caller->Call(last, QStringLiteral("Caption"),
                           {QStringLiteral("Muestra ") + Call("GetLngName", {}).toString()},
                           rf::PluginCaller::Let);
    }

    Q_INVOKABLE void Exportar() { Call("GuardarEsquema", {m_rutaExportar, false}); }

    Q_INVOKABLE void Ayuda()
    {
        ++m_llamadasAyuda;
        m_idioma = Call("GetLngName", {}).toString();
    }

    Q_INVOKABLE void Fallar()
    {
        g_caller->Call(m_host, QStringLiteral("NoEsUnMiembro"), {}, rf::PluginCaller::Any, &m_ultimoError);
        throw std::runtime_error("la muestra ha fallado");
    }

    Q_INVOKABLE void Salir() { Call("EndRequest", {}); }

private:
    QVariant Call(const char *name, const QVariantList &args)
    {
        int err = 0;
        QString text;
        const QVariant v = g_caller->Call(m_host, QString::fromLatin1(name), args, rf::PluginCaller::Any, &err, &text);
        if (err)
            throw std::runtime_error(text.toStdString());
        return v;
    }

    QObject *m_host = nullptr;
    QString m_rutaExportar;
    int m_numero = 0;
    int m_llamadasAyuda = 0;
    QString m_idioma;
    int m_ultimoError = 0;
};

class MuestraLibrary : public QObject, public rf::PluginLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RAMIFLOXIA_PLUGIN_IID FILE "sample_plugin.json")
    Q_INTERFACES(rf::PluginLibrary)

public:
    void SetCaller(rf::PluginCaller *caller) override { g_caller = caller; }

    QObject *CreateObject(const QString &progId, QWidget *) override
    {
        if (progId.compare(QLatin1String("qzmmuestra.muestra"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Muestra();
    }
};

} // namespace

#include "sample_plugin.moc"
