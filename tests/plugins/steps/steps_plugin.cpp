// A plug-in library for the tests that start the program itself: it takes
// the program through the steps a test writes, as a user would at the
// keyboard, inside the program's own process. The folder named by the
// environment variable QZMPASOS holds the steps: "step-1", "step-2", ...,
// each a few lines, run in order:
//   "press N"   N presses of the right arrow on the page, as a held key sends
//               them (each press after the key went down says it repeats)
//   "release"   the key comes up
//   "undo N"    N presses of Ctrl+Z (the Undo menu item)
//   "quit"      the main window is closed, as its close button does
// Once a step has run, "done-K" is written. Box 0 is selected at start and
// "started" written; its left edge after each press is written to "lefts"
// ("L <left>") and after each Ctrl+Z ("U <left>"). The text of every
// message box the program shows is added to "told" and the box answered
// with Yes (the exit question: quit) or else its default button.
#include "plugins/plugin_interface.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

rf::PluginCaller *g_caller = nullptr;

QString Folder()
{
    return qEnvironmentVariable("QZMPASOS");
}

void Append(const QString &name, const QByteArray &line)
{
    QFile f(Folder() + QLatin1Char('/') + name);
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}

class Pasos : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void Main(QObject *host, int)
    {
        m_host = qobject_cast<QWidget *>(host);
        if (!m_host || Folder().isEmpty())
            return;
        // Box 0 alone selected.
        if (QObject *box = Box())
            g_caller->Call(box, QStringLiteral("BorderStyle"), {1}, rf::PluginCaller::Let);
        connect(&m_timer, &QTimer::timeout, this, &Pasos::Poll);
        m_timer.start(20);
        // A timer of its own: one does not fire again inside its own slot,
        // and a message box may be shown while a step runs.
        connect(&m_answer, &QTimer::timeout, this, &Pasos::Answer);
        m_answer.start(20);
        Append(QStringLiteral("started"), QByteArray());
    }

private:
    QObject *Box() const
    {
        return g_caller->Call(m_host, QStringLiteral("cuadro"), {0}, rf::PluginCaller::Any).value<QObject *>();
    }
    QByteArray Left() const
    {
        QObject *box = Box();
        return box ? g_caller->Call(box, QStringLiteral("Left"), {}, rf::PluginCaller::Get).toString().toUtf8()
                   : QByteArray("?");
    }

    void Answer()
    {
        // A message box shown (modal: this timer runs in its loop) is noted
        // and answered.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            Append(QStringLiteral("told"), box->text().toUtf8().replace('\n', ' '));
            QAbstractButton *answer = box->button(QMessageBox::Yes);
            if (!answer)
                answer = box->defaultButton();
            if (answer)
                answer->click();
            else
                box->done(0);
        }
    }

    void Poll()
    {
        if (m_running || QApplication::activeModalWidget())
            return;
        QFile step(Folder() + QStringLiteral("/step-") + QString::number(m_next));
        if (!step.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> lines = step.readAll().split('\n');
        m_running = true;
        for (const QByteArray &raw : lines) {
            const QList<QByteArray> words = raw.simplified().split(' ');
            const QByteArray &what = words.value(0);
            const int count = words.value(1).toInt();
            QWidget *page = m_host->findChild<QWidget *>(QStringLiteral("cont"));
            if (what == "press" && page) {
                for (int i = 0; i < count; ++i) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), m_held);
                    QCoreApplication::sendEvent(page, &press);
                    m_held = true;
                    QCoreApplication::processEvents();
                    Append(QStringLiteral("lefts"), "L " + Left());
                }
            } else if (what == "release" && page) {
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), false);
                QCoreApplication::sendEvent(page, &release);
                m_held = false;
            } else if (what == "undo") {
                QAction *undo = nullptr;
                for (QAction *a : m_host->findChildren<QAction *>())
                    if (a->objectName().compare(QLatin1String("mDeshacer"), Qt::CaseInsensitive) == 0)
                        undo = a;
                for (int i = 0; undo && i < count; ++i) {
                    undo->trigger();
                    QCoreApplication::processEvents();
                    Append(QStringLiteral("lefts"), "U " + Left());
                }
            } else if (what == "quit") {
                Append(QStringLiteral("done-") + QString::number(m_next), QByteArray());
                ++m_next;
                m_running = false;
                // Closed once this step has returned (the exit question is
                // answered by the timer).
                QTimer::singleShot(0, m_host, [host = m_host] { host->close(); });
                return;
            }
        }
        Append(QStringLiteral("done-") + QString::number(m_next), QByteArray());
        ++m_next;
        m_running = false;
    }

    QWidget *m_host = nullptr;
    QTimer m_timer;
    QTimer m_answer;
    int m_next = 1;
    bool m_held = false;
    bool m_running = false;
};

class PasosLibrary : public QObject, public rf::PluginLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RAMIFLOXIA_PLUGIN_IID FILE "steps_plugin.json")
    Q_INTERFACES(rf::PluginLibrary)

public:
    void SetCaller(rf::PluginCaller *caller) override { g_caller = caller; }

    QObject *CreateObject(const QString &progId, QWidget *) override
    {
        if (progId.compare(QLatin1String("qzmpasos.pasos"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Pasos();
    }
};

} // namespace

#include "steps_plugin.moc"
