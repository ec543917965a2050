#pragma once
// The plug-in window `pg`: hosts the control a descriptor plug-in names by
// ProgID, takes the control's "dameinfo" events and runs their commands on
// the main window (plugin_commands.cpp). One window per opened plug-in;
// nothing is shared between windows.
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class Form1;
class QComboBox;
class QTimer;

namespace rf::plugins {

class EventSink;

class PluginWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PluginWindow(Form1 &form);
    ~PluginWindow() override;

    // The ProgID of the control to load (the hidden field `direccion`).
    void setDireccion(const QString &progId);
    QString Direccion() const;

    // Loads the control named in `direccion`; message 19 when no library of
    // the plug-in folder offers it.
    Q_INVOKABLE void CargarPlugin();
    // Keeps the window above all others.
    Q_INVOKABLE void SetOnTop();
    // Writes one reply into the per-user values "PlugComm" "DataID", "Data".
    Q_INVOKABLE void d(const QString &value);
    // The generic event of the hosted control: its name and its arguments
    // by parameter name.
    void Plugin_ObjectEvent(const QString &name, const QVariantMap &params);

    // The hosted control (nullptr while none is loaded).
    QWidget *Plugin() const { return m_plugin; }
    Form1 *Form() const;

    // Command state: the box index of the box commands (invalid: box 0), the
    // last command and parameter.
    QVariant BoxIndex() const { return m_boxIndex; }
    void setBoxIndex(const QVariant &v) { m_boxIndex = v; }
    QString LastCommand() const { return m_cmd; }
    QString LastParam() const { return m_param; }

    // The pointer check of the 200 ms timer.
    void tmr_Timer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<Form1> m_form;
    QComboBox *m_direccion = nullptr;
    QPointer<QWidget> m_plugin;
    QTimer *m_tmr = nullptr;
    EventSink *m_sink = nullptr;
    QVariant m_boxIndex;
    QString m_cmd;
    QString m_param;
};

// Runs one command of the protocol for `pg` (plugin_commands.cpp).
void EjecutarComando(PluginWindow &pg, const QString &cmd, const QString &param);

} // namespace rf::plugins
