#include "chrome/translate.h"

#include "model/idioma.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace modIdioma {

namespace {

// The objects of a window by name, for the rows of one translation pass:
// each name finds what root->findChild would find (the first match among an
// object's own children, else the first found under each child in turn),
// from one walk of the tree instead of one for each row.
class IndiceObjetos
{
public:
    explicit IndiceObjetos(QObject *root) : m_root(root) {}

    QObject *Buscar(const char *target)
    {
        if (target == nullptr)
            return m_root;
        const QString name = QString::fromUtf8(target);
        if (m_root->objectName() == name)
            return m_root;
        if (name.isEmpty())
            return m_root->findChild<QObject *>(name);
        if (!m_hecho) {
            Recorrer(m_root);
            m_hecho = true;
        }
        return m_nombres.value(name, nullptr);
    }

private:
    void Recorrer(QObject *parent)
    {
        const QObjectList &children = parent->children();
        for (QObject *child : children) {
            const QString name = child->objectName();
            if (!name.isEmpty() && !m_nombres.contains(name))
                m_nombres.insert(name, child);
        }
        for (QObject *child : children)
            Recorrer(child);
    }

    QObject *m_root;
    bool m_hecho = false;
    QHash<QString, QObject *> m_nombres;
};

void EscribirCaption(QObject *o, const QString &text, bool esVentana)
{
    if (auto *w = qobject_cast<QWidget *>(o); w && esVentana) {
        w->setWindowTitle(text);
    } else if (auto *m = qobject_cast<QMenu *>(o)) {
        m->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(o)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
        g->setTitle(text);
    } else {
        // The program's own controls expose their caption as "Caption" or
        // "text"; a plain frame (a borderless tab page) keeps it as its
        // window title, which is not shown.
        const QMetaObject *mo = o->metaObject();
        for (const char *prop : {"Caption", "text"}) {
            const int idx = mo->indexOfProperty(prop);
            if (idx >= 0 && mo->property(idx).isWritable()) {
                o->setProperty(prop, text);
                return;
            }
        }
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setWindowTitle(text);
    }
}

void EscribirTexto(QObject *o, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(o))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(o))
        t->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(o); c && c->isEditable())
        c->setEditText(text);
}

} // namespace

void TraducirObjetos(QObject *root, const QString &section, std::span<const FilaTraduccion> rows)
{
    SeccionActual = section;
    if (root == nullptr || !ArchivoActualExiste())
        return;
    // Lists this run has emptied: each is emptied once, before its first item.
    std::vector<QComboBox *> vaciadas;
    // Writing the texts adds, removes and renames no named object.
    IndiceObjetos objetos(root);
    const TextosFijos textos;
    for (const FilaTraduccion &row : rows) {
        const QString text = QString::fromUtf8(row.prefijo) + textos.Leer(QString::fromUtf8(row.key));
        QObject *o = objetos.Buscar(row.target);
        if (o == nullptr)
            continue;
        switch (row.destino) {
        case Destino::Caption:
            EscribirCaption(o, text, row.target == nullptr);
            break;
        case Destino::ToolTip:
            if (auto *a = qobject_cast<QAction *>(o))
                a->setToolTip(text);
            else if (auto *w = qobject_cast<QWidget *>(o))
                w->setToolTip(text);
            break;
        case Destino::Tab:
            // The tab strip's Caption(i) setter, called by name.
            QMetaObject::invokeMethod(o, "setCaption", Q_ARG(int, row.tab), Q_ARG(QString, text));
            break;
        case Destino::Text:
            EscribirTexto(o, text);
            break;
        case Destino::ListItem:
            if (auto *c = qobject_cast<QComboBox *>(o)) {
                if (std::find(vaciadas.begin(), vaciadas.end(), c) == vaciadas.end()) {
                    c->clear();
                    vaciadas.push_back(c);
                }
                c->addItem(text);
            }
            break;
        }
    }
}

void TraducirFormulario(QWidget *form, const QString &section)
{
    const TablaTraduccion *tabla = BuscarTabla(section);
    TraducirObjetos(form, section, tabla ? tabla->rows : std::span<const FilaTraduccion>());
}

const TablaTraduccion *BuscarTabla(const QString &section)
{
    for (const TablaTraduccion &t : TablasTraduccion())
        if (section == QLatin1String(t.section))
            return &t;
    return nullptr;
}

std::span<const FilaTraduccion> TablaMain()
{
    const TablaTraduccion *t = BuscarTabla(QStringLiteral("main"));
    return t ? t->rows : std::span<const FilaTraduccion>();
}

} // namespace modIdioma
