#include "plugins/plugin_window.h"

#include "app/main_window.h"
#include "model/idioma.h"
#include "model/propstring.h"
#include "platform/message_service.h"
#include "platform/user_settings.h"
#include "plugins/plugin_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMetaMethod>
#include <QPoint>
#include <QRandomGenerator>
#include <QTimer>

namespace rf::plugins {

// Receives the hosted control's "dameinfo" signals, whatever their
// parameters, without a slot of a fixed signature: each connected signal is
// one slot number of this object, answered in qt_metacall.
class EventSink final : public QObject
{
public:
    explicit EventSink(PluginWindow &pg) : QObject(&pg), m_pg(pg) {}

    void Connect(QObject *control)
    {
        const QMetaObject *mo = control->metaObject();
        for (int i = 0; i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal || m.name() != "dameinfo")
                continue;
            const int slot = QObject::staticMetaObject.methodCount() + int(m_signals.size());
            if (QMetaObject::connect(control, i, this, slot, Qt::DirectConnection))
                m_signals.push_back(m);
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void **argv) override
    {
        id = QObject::qt_metacall(call, id, argv);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < int(m_signals.size())) {
            const QMetaMethod &m = m_signals[size_t(id)];
            QVariantMap params;
            const QList<QByteArray> names = m.parameterNames();
            for (int i = 0; i < m.parameterCount(); ++i)
                params.insert(QString::fromUtf8(names.value(i)), QVariant(m.parameterMetaType(i), argv[i + 1]));
            m_pg.Plugin_ObjectEvent(QString::fromUtf8(m.name()), params);
        }
        return -1;
    }

private:
    PluginWindow &m_pg;
    std::vector<QMetaMethod> m_signals;
};

PluginWindow::PluginWindow(Form1 &form) : QWidget(nullptr, Qt::Tool), m_form(&form)
{
    setObjectName(QStringLiteral("pg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Plugin"));
    resize(6480 / 15, 5415 / 15);
    m_direccion = new QComboBox(this);
    m_direccion->setObjectName(QStringLiteral("direccion"));
    m_direccion->setEditable(true);
    m_direccion->hide();
    m_tmr = new QTimer(this);
    m_tmr->setObjectName(QStringLiteral("tmr"));
    m_tmr->setInterval(200);
    connect(m_tmr, &QTimer::timeout, this, &PluginWindow::tmr_Timer);
    m_tmr->start();
    m_sink = new EventSink(*this);
}

PluginWindow::~PluginWindow() = default;

Form1 *PluginWindow::Form() const
{
    return m_form.data();
}

void PluginWindow::setDireccion(const QString &progId)
{
    m_direccion->setEditText(progId);
}

QString PluginWindow::Direccion() const
{
    return m_direccion->currentText();
}

void PluginWindow::CargarPlugin()
{
    const QString progId = Direccion();
    const QString library = FindControlLibrary(progId);
    if (library.isEmpty()) {
        MsgBox(modIdioma::LeerMensaje(19), MsgCritical, modIdioma::LeerMensaje(QStringLiteral("c6")), this);
        return;
    }
    // A control that fails while being made or shown leaves the window empty.
    QObject *obj = CreateObject(library, progId, this);
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w) {
        delete obj;
        return;
    }
    w->setObjectName(QStringLiteral("Plugin"));
    m_plugin = w;
    m_sink->Connect(w);
    w->setVisible(true);
    // The window takes the control's size; its place stays.
    resize(w->size());
    w->setGeometry(rect());
}

void PluginWindow::SetOnTop()
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        show();
}

void PluginWindow::d(const QString &value)
{
    const double r = QRandomGenerator::global()->generateDouble();
    UserSettings::set(QStringLiteral("PlugComm"), QStringLiteral("DataID"), prop::DoubleToText(r * 65555.0));
    UserSettings::set(QStringLiteral("PlugComm"), QStringLiteral("Data"), value);
}

void PluginWindow::Plugin_ObjectEvent(const QString &name, const QVariantMap &params)
{
    if (name != QLatin1String("dameinfo"))
        return;
    // A parameter the event lacks leaves the previous one in place.
    if (params.contains(QStringLiteral("cmd")))
        m_cmd = params.value(QStringLiteral("cmd")).toString();
    if (params.contains(QStringLiteral("param")))
        m_param = params.value(QStringLiteral("param")).toString();
    // The window may close inside the command ("salir"): it is deleted only
    // later, from the event loop.
    EjecutarComando(*this, m_cmd, m_param);
}

void PluginWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_plugin)
        m_plugin->setGeometry(rect());
}

void PluginWindow::tmr_Timer()
{
    if (!m_form)
        return;
    // The default pointer over the window's own parts, the custom one
    // elsewhere. A pointer the main window set for a task of its own
    // (hourglass, moving) is left alone.
    const QPoint pos = QCursor::pos();
    const bool overControl = m_plugin && m_plugin->isVisible() && m_plugin->rect().contains(m_plugin->mapFromGlobal(pos));
    const bool mine = isVisible() && frameGeometry().contains(pos) && !overControl;
    const int want = mine ? Form1::PunteroDefault : Form1::PunteroCustom;
    const int now = m_form->MousePointer();
    if (now != want && (now == Form1::PunteroDefault || now == Form1::PunteroCustom))
        m_form->setMousePointer(want);
}

} // namespace rf::plugins
