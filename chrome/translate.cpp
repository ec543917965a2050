#include "chrome/translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

namespace modIdioma {

namespace {

QObject *BuscarObjeto(QObject *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject *>(name);
}

void Escribir(QObject *o, Destino destino, const QString &text)
{
    if (destino == Destino::ToolTip) {
        if (auto *a = qobject_cast<QAction *>(o))
            a->setToolTip(text);
        else if (auto *w = qobject_cast<QWidget *>(o))
            w->setToolTip(text);
        return;
    }
    if (auto *m = qobject_cast<QMenu *>(o)) {
        m->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(o)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
        g->setTitle(text);
    } else if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow()) {
        w->setWindowTitle(text);
    } else {
        // The program's own controls expose their caption as "text".
        const QMetaObject *mo = o->metaObject();
        const int idx = mo->indexOfProperty("text");
        if (idx >= 0 && mo->property(idx).isWritable())
            o->setProperty("text", text);
    }
}

// The main window's section "main", in row order. Keys "18" and "19" are
// not used; "59" and "help" both write the quick-help entry, "help" last.
constexpr FilaTraduccion kTablaMain[] = {
    {"1", "mArchivo", Destino::Caption},
    {"2", "mNuevo", Destino::Caption},
    {"3", "mAbrir", Destino::Caption},
    {"4", "mGuardar", Destino::Caption},
    {"5", "mPlugins", Destino::Caption},
    {"6", "mCPlug(0)", Destino::Caption},
    {"7", "mModoFacil", Destino::Caption},
    {"8", "mPantallaCompleta", Destino::Caption},
    {"8a", "mImageSel", Destino::Caption},
    {"9", "mImprimir", Destino::Caption},
    {"10", "mExportar", Destino::Caption},
    {"11", "mSalir", Destino::Caption},
    {"12", "mHTML", Destino::Caption},
    {"13", "mPDF", Destino::Caption},
    {"14", "mBMP", Destino::Caption},
    {"15", "mCLP", Destino::Caption},
    {"16", "mCLPWMF", Destino::Caption},
    {"17", "mGIF", Destino::Caption},
    {"20", "mJPG", Destino::Caption},
    {"21", "mExportarWord", Destino::Caption},
    {"22", "mPublicarInternet", Destino::Caption},
    {"23", "mEsquema", Destino::Caption},
    {"24", "mNuevoCuadro", Destino::Caption},
    {"25", "mEliminarCuadro", Destino::Caption},
    {"26", "mLigarCuadro", Destino::Caption},
    {"27", "mDesligarCuadro", Destino::Caption},
    {"28", "mBorrarTodasLasLigaduras", Destino::Caption},
    {"29", "mTipoLineas", Destino::Caption},
    {"30", "mDirectaLineas", Destino::Caption},
    {"31", "mTroncoLineas", Destino::Caption},
    {"32", "mLineas2", Destino::Caption},
    {"33", "mLineas3", Destino::Caption},
    {"34a", "mLineasT2", Destino::Caption},
    {"35", "mCuadricula", Destino::Caption},
    {"36", "mActivarCuadricula", Destino::Caption},
    {"37", "mConfigurarCuadricula", Destino::Caption},
    {"38", "mConfigAdv", Destino::Caption},
    {"39", "mFormato", Destino::Caption},
    {"40", "mAlineacion", Destino::Caption},
    {"41", "mCentrado", Destino::Caption},
    {"42", "mIzquierda", Destino::Caption},
    {"43", "mDerecha", Destino::Caption},
    {"43a", "mJustificado", Destino::Caption},
    {"44", "mColorFuente", Destino::Caption},
    {"45", "mFuente", Destino::Caption},
    {"46", "mAlineacionIgualacion", Destino::Caption},
    {"46a", "mPropiedades", Destino::Caption},
    {"47", "mAjustes", Destino::Caption},
    {"48", "mBordeCuadros", Destino::Caption},
    {"49", "mAjustesCuadrícula", Destino::Caption},
    {"50", "mConfiguraciones", Destino::Caption},
    {"51", "mIdioma", Destino::Caption},
    {"52", "mSombras", Destino::Caption},
    {"53", "mActSombras", Destino::Caption},
    {"54", "mConfigSombras", Destino::Caption},
    {"55", "mFondo", Destino::Caption},
    {"56", "mCambiarFondo", Destino::Caption},
    {"57", "mRestaurarFondo", Destino::Caption},
    {"58", "mAyuda", Destino::Caption},
    {"59", "mQuickHelp", Destino::Caption},
    {"60", "mInternet", Destino::Caption},
    {"61", "mPandrelCom", Destino::Caption},
    {"62", "mRamifloxiaWWW", Destino::Caption},
    {"63", "mAcercaDe", Destino::Caption},
    {"64", "tool(0)", Destino::ToolTip},
    {"65", "tool(1)", Destino::ToolTip},
    {"66", "tool(2)", Destino::ToolTip},
    {"67", "tool(12)", Destino::ToolTip},
    {"68", "tool(13)", Destino::ToolTip},
    {"69", "tool(3)", Destino::ToolTip},
    {"70", "tool(4)", Destino::ToolTip},
    {"71", "tool(5)", Destino::ToolTip},
    {"72", "tool(6)", Destino::ToolTip},
    {"73", "tool(7)", Destino::ToolTip},
    {"74", "tool(8)", Destino::ToolTip},
    {"75", "tool(9)", Destino::ToolTip},
    {"76", "tool(10)", Destino::ToolTip},
    {"77", "tool(11)", Destino::ToolTip},
    {"78", "cuadrosel", Destino::ToolTip},
    {"79", "tool(14)", Destino::ToolTip},
    {"80", "mCopiar", Destino::Caption},
    {"81", "mPegar", Destino::Caption},
    {"82", "mDeshacer", Destino::Caption},
    {"83", "mInstalar", Destino::Caption},
    {"84", "mFlechas", Destino::Caption},
    {"85", "mReabrir", Destino::Caption},
    {"86", "mThT", Destino::Caption},
    {"87", "mThSz(0)", Destino::Caption},
    {"88", "mThSz(1)", Destino::Caption},
    {"89", "mThSz(2)", Destino::Caption},
    {"90", "mEsquemasEjemplo", Destino::Caption},
    {"91", "mSeleccionarTodo", Destino::Caption},
    {"92", "mLineasLlave", Destino::Caption},
    {"93", "mLineasLlaveEx", Destino::Caption},
    {"94", "mLineasT2C", Destino::Caption},
    {"95", "mElbow", Destino::Caption},
    {"96", "mTipoFormaCuadro", Destino::Caption},
    {"97", "mFormaCuadro(0)", Destino::Caption},
    {"98", "mFormaCuadro(1)", Destino::Caption},
    {"99", "mFormaCuadro(2)", Destino::Caption},
    {"100", "mFormaCuadro(3)", Destino::Caption},
    {"101", "mIman", Destino::Caption},
    {"102", "mTipoSombra", Destino::Caption},
    {"help", "mQuickHelp", Destino::Caption},
};

} // namespace

void TraducirObjetos(QObject *root, const QString &section,
                     std::span<const FilaTraduccion> rows)
{
    SeccionActual = section;
    if (root == nullptr || !ArchivoActualExiste())
        return;
    for (const FilaTraduccion &row : rows) {
        const QString text = LeerTexto(QString::fromUtf8(row.key));
        if (QObject *o = BuscarObjeto(root, QString::fromUtf8(row.target)))
            Escribir(o, row.destino, text);
    }
}

std::span<const FilaTraduccion> TablaMain()
{
    return kTablaMain;
}

} // namespace modIdioma
