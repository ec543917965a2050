// A sample control for descriptor plug-ins: a command word, a parameter and
// a button that raises "dameinfo" with them; the reply the program writes
// into the per-user values "PlugComm" shows below. `Enviar` does the same
// from code and returns the reply.
#include "plugins/plugin_interface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class ControlMuestra : public QWidget
{
    Q_OBJECT

public:
    explicit ControlMuestra(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        m_cmd = new QLineEdit(QStringLiteral("ncuadros"), this);
        m_cmd->setObjectName(QStringLiteral("cmd"));
        m_param = new QLineEdit(this);
        m_param->setObjectName(QStringLiteral("param"));
        auto *send = new QPushButton(QStringLiteral("Enviar"), this);
        send->setObjectName(QStringLiteral("enviar"));
        m_reply = new QLabel(this);
        m_reply->setObjectName(QStringLiteral("respuesta"));
        layout->addWidget(new QLabel(QStringLiteral("Orden:"), this));
        layout->addWidget(m_cmd);
        layout->addWidget(new QLabel(QStringLiteral("Parámetro:"), this));
        layout->addWidget(m_param);
        layout->addWidget(send);
        layout->addWidget(m_reply);
        layout->addStretch();
        connect(send, &QPushButton::clicked, this, [this] { Enviar(m_cmd->text(), m_param->text()); });
        resize(300, 220);
    }

    // Raises the event and returns the reply read back ("Data").
    Q_INVOKABLE QString Enviar(const QString &cmd, const QString &param)
    {
        emit dameinfo(cmd, param);
        const QString reply = Leer(QStringLiteral("Data"));
        m_reply->setText(QStringLiteral("DataID %1: %2").arg(Leer(QStringLiteral("DataID")), reply));
        return reply;
    }

    // The reply id the program wrote last.
    Q_INVOKABLE QString DataID() const { return Leer(QStringLiteral("DataID")); }

    // Raises the event with the parameter only.
    Q_INVOKABLE void EnviarSoloParam(const QString &param) { emit dameinfo(param); }
    // Raises an event of another name.
    Q_INVOKABLE void EnviarOtro(const QString &cmd, const QString &param) { emit otroEvento(cmd, param); }

signals:
    void dameinfo(const QString &cmd, const QString &param);
    // The same event name with a parameter only (the command stays the last one).
    void dameinfo(const QString &param);
    // An event of another name, which the program ignores.
    void otroEvento(const QString &cmd, const QString &param);

private:
    static QString Leer(const QString &key)
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ramifloxia"),
                    QStringLiteral("Ramifloxia3"));
        return s.value(QStringLiteral("PlugComm/") + key).toString();
    }

    QLineEdit *m_cmd = nullptr;
    QLineEdit *m_param = nullptr;
    QLabel *m_reply = nullptr;
};

class ControlLibrary : public QObject, public rf::PluginLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RAMIFLOXIA_PLUGIN_IID FILE "sample_control.json")
    Q_INTERFACES(rf::PluginLibrary)

public:
    void SetCaller(rf::PluginCaller *) override {}

    QObject *CreateObject(const QString &progId, QWidget *parent) override
    {
        if (progId.compare(QLatin1String("qzmcontrol.muestra"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new ControlMuestra(parent);
    }
};

} // namespace

#include "sample_control.moc"
