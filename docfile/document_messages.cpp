// The messages of a load that failed or was read in part, and of a write
// that failed.
#include "docfile/document_file.h"

#include "model/idioma.h"
#include "export/flatten.h"
#include "platform/message_service.h"

namespace rf {

// Each function here looks up its texts with LeerMensaje, by string key or by number, completes
// them with the path and any detail, and passes them to MsgBox with the caller's parent. Failures
// are shown as critical, a partial load as an exclamation. The text for a partial load is built
// apart from its box, so it can be had without showing anything.
void AvisarCarga(LoadResult result, const QString &Ruta, QWidget *parent)
{
    using modIdioma::LeerMensaje;
    // With no default case, a value not listed here would show no message.
    switch (result) {
    case LoadResult::Loaded:
        return;
    case LoadResult::CannotOpen:
        MsgBox(LeerMensaje(QStringLiteral("f1")).replace(QLatin1String("%1"), Ruta), MsgCritical,
               LeerMensaje(QStringLiteral("c6")), parent);
        return;
    case LoadResult::NotADiagram:
        MsgBox(LeerMensaje(4), MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
        return;
    case LoadResult::OtherVersion:
        MsgBox(LeerMensaje(5), MsgCritical, LeerMensaje(QStringLiteral("c7")), parent);
        return;
    case LoadResult::Damaged:
        MsgBox(LeerMensaje(6) + QLatin1Char('\n') + Ruta + QLatin1Char('\n') + LeerMensaje(7), MsgCritical,
               LeerMensaje(QStringLiteral("c6")), parent);
        return;
    case LoadResult::TooLarge:
        MsgBox(LeerMensaje(QStringLiteral("f6")).replace(QLatin1String("%1"), Ruta), MsgCritical,
               LeerMensaje(QStringLiteral("c6")), parent);
        return;
    }
}

void AvisarSinMemoria(QWidget *parent)
{
    using modIdioma::LeerMensaje;
    MsgBox(LeerMensaje(QStringLiteral("f8")), MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
}

// An empty entry in `skipped` stands for loss that has no name: ReadBinary appends one when damage
// cut the container short.
QString CargaParcialTexto(const QString &Ruta, const QStringList &skipped)
{
    using modIdioma::LeerMensaje;
    constexpr int kMostLines = 20;
    QString text = LeerMensaje(QStringLiteral("partialload")).replace(QLatin1String("%1"), Ruta);
    QStringList names;
    bool rest = false;
    for (const QString &s : skipped) {
        // However many empty entries there are, they add one closing line and are not counted as
        // names.
        if (s.isEmpty())
            rest = true;
        else
            names.append(s);
    }
    // Names keep their order up to the limit: 23 names give 20 lines and then "(+3)", while
    // exactly 20 give no count line.
    for (int i = 0; i < names.size() && i < kMostLines; ++i)
        text += QLatin1Char('\n') + names.at(i);
    if (names.size() > kMostLines)
        text += QStringLiteral("\n(+%1)").arg(names.size() - kMostLines);
    if (rest)
        text += QLatin1Char('\n') + LeerMensaje(QStringLiteral("partialrest"));
    return text;
}

void AvisarCargaParcial(const QString &Ruta, const QStringList &skipped, QWidget *parent)
{
    MsgBox(CargaParcialTexto(Ruta, skipped), MsgExclamation, modIdioma::LeerMensaje(QStringLiteral("c6")), parent);
}

void AvisarGuardado(const QString &FileName, const QString &detail, QWidget *parent)
{
    using modIdioma::LeerMensaje;
    QString text = LeerMensaje(QStringLiteral("f2")).replace(QLatin1String("%1"), FileName);
    // Added after the replacement, so a "%1" inside the detail stays as it is.
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    MsgBox(text, MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
}

void AvisarBitmap(const QString &FileName, const QString &detail, QWidget *parent)
{
    using modIdioma::LeerMensaje;
    QString text;
    // FileName may be a clipboard marker instead of a path; the message then shows neither it nor
    // the detail.
    if (FileName == QLatin1String(kClipboardBmp) || FileName == QLatin1String(kClipboardWmf)) {
        text = LeerMensaje(QStringLiteral("f5"));
    } else {
        text = LeerMensaje(QStringLiteral("f4")).replace(QLatin1String("%1"), FileName);
        if (!detail.isEmpty())
            text += QLatin1Char('\n') + detail;
    }
    MsgBox(text, MsgCritical, LeerMensaje(QStringLiteral("c6")), parent);
}

}  // namespace rf
