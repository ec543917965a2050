#include "windows/dialog_parts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace rf::dlg {

QRect Tw(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    b->setAutoDefault(false);
    return b;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(r);
    return c;
}

QRadioButton *Option(QWidget *parent, const QString &name, const QString &text, const QRect &r)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(name);
    o->setGeometry(r);
    return o;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(r);
    return e;
}

QPushButton *HelpButton(QWidget *parent, const QRect &r, bool enabled)
{
    QPushButton *b = Button(parent, "hp1", QStringLiteral("?"), r);
    b->setEnabled(enabled);
    return b;
}

double ParseNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = QLocale::system().toDouble(t, &good);
    if (!good)
        v = QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace rf::dlg
