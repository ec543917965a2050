// The translation tables: one per section of the language file, each row a
// key and the control that takes its text. Design texts are the Spanish
// texts the windows are built with (nullptr where none is shown).
#include "chrome/translate.h"

namespace modIdioma {

namespace {

using D = Destino;

// A null target makes IndiceObjetos::Buscar return the root itself, and TraducirObjetos then
// passes esVentana as true, so a root widget gets its window title set whatever its class. Without
// that flag a root that is a group box, for instance, would have its own caption changed instead.
constexpr FilaTraduccion V(const char *k, const char *diseno) // the window's caption
{
    // The braces fill FilaTraduccion by position: key, target, destino, tab, prefijo, diseno. A
    // field inserted or moved in the struct changes what these values mean, here and in the other
    // helpers.
    return {k, nullptr, D::Caption, 0, "", diseno};
}
// The target's class decides the setter: EscribirCaption tries menu, action, button, label and
// group box in turn, then a writable "Caption" or "text" property, and last the window title.
// TraducirObjetos does not read diseno, so a null one changes nothing in a run.
constexpr FilaTraduccion C(const char *k, const char *t, const char *diseno = nullptr)
{
    // The helpers pass an empty prefix, so the one row that has a prefix, the link button in kTx,
    // is written out in braces.
    return {k, t, D::Caption, 0, "", diseno};
}
// Reaches actions and widgets; another kind of object is left as it is. A control may have both a
// C row and a T row, even under one key, as image2 has with "12" in kTx, since each row makes its
// own write.
constexpr FilaTraduccion T(const char *k, const char *t, const char *diseno = nullptr)
{
    return {k, t, D::ToolTip, 0, "", diseno};
}
// The tab number counts from 1 and goes with the text to the strip's setCaption, which is looked
// up by name at run time. That setter must stay invokable with (int, QString): if it were renamed,
// this would still compile but the tab would keep its old caption.
constexpr FilaTraduccion P(const char *k, const char *t, int tab, const char *diseno)
{
    return {k, t, D::Tab, tab, "", diseno};
}
// Replaces the whole content of a line edit, a plain or rich text edit or an editable combo box.
// Whatever was typed there is lost when the section is translated again.
constexpr FilaTraduccion X(const char *k, const char *t, const char *diseno)
{
    return {k, t, D::Text, 0, "", diseno};
}
// Row order is item order: the first row for a list in a run clears it and each row appends, so
// the nth row gives index n - 1. Another run rebuilds the list, which also drops the current
// choice and items added elsewhere.
constexpr FilaTraduccion L(const char *k, const char *t)
{
    return {k, t, D::ListItem, 0, "", nullptr};
}

// Keys are strings, so "15a" is a key of its own and the later ones need no renumbering. The list
// rows must keep their order: "31" and "32" become items 0 and 1 of cUsarQueCuadro, and "35" to
// "39" become items 0 to 4 of westiloborde.
constexpr FilaTraduccion kAd[] = {
    V("t", "Configuraciones avanzadas"),
    P("1", "tabs", 1, "Lineas de unión"),
    P("2", "tabs", 2, "Fondo del esquema"),
    P("3", "tabs", 3, "Sombras"),
    P("4", "tabs", 4, "Modo fácil"),
    P("5", "tabs", 5, "Borde"),
    C("6", "Frame5"),
    C("7", "dibujarborde", "Dibujar borde de cuadros"),
    C("8", "Label11", "Grosor del borde:"),
    C("9", "Label12", "Estilo:"),
    C("10", "Label13", "Color:"),
    C("11", "Frame1"),
    C("12", "Label1", "Tipo de línea:"),
    C("13", "Label2", "Grosor de línea:"),
    C("14", "Label3", "Color:"),
    C("15", "Label9", "Anchura de la líneas orgánicas:"),
    C("15a", "Label15", "Inclinación:"),
    C("16", "Frame4"),
    C("17", "Label10", "Radio de unión automática:"),
    C("18", "Frame3"),
    C("19", "Label7", "Sombra simple"),
    C("20", "Label8", "Sombra compleja"),
    C("21", "Frame2"),
    C("22", "tipofondo(0)", "Color de fondo"),
    C("23", "tipofondo(1)", "Imágen de fondo"),
    C("24", "tipofondo(2)", "Gradiente de color"),
    C("25", "command1", "Seleccionar..."),
    C("26", "Label5", "Nota: Estos fondos no son imprimibles, excepto el color."),
    C("27", "Label4", "Vista previa:"),
    C("28", "image2", "Cerrar y aplicar cambios"),
    C("29", "Label14", "Grosor de uniones codo (% de anchura):"),
    C("30", "cUsarColorCuadro", "Usar el color del cuadro:"),
    L("31", "cUsarQueCuadro"),
    L("32", "cUsarQueCuadro"),
    C("33", "Label16", "Sombra avanzada"),
    C("34", "shcfg", "Configurar sombra..."),
    L("35", "westiloborde"),
    L("36", "westiloborde"),
    L("37", "westiloborde"),
    L("38", "westiloborde"),
    L("39", "westiloborde"),
    C("40", "cprev", "Previsualizar"),
};

// Rows "17" and "18" of kAl share this design text, yet their keys are read separately, so a
// language file can word each tool tip differently.
constexpr const char *kSimetria =
    "Simetría (haga clic en la derecha o izquierda del botón para hacer la simetría a un lado u al otro)";

// Apart from the title these rows write tool tips, so the content of factor is not touched. Keys
// do not follow the index of the array: "3" goes to alb(3) but "4" to alb(2), and "13" goes to
// alb(12) but "15" to alb(10).
constexpr FilaTraduccion kAl[] = {
    V("t", "Alineación, orden y ajuste"),
    T("1", "alb(0)", "Alinear verticalmente"),
    T("2", "alb(1)", "Alinear horizontalmente"),
    T("3", "alb(3)", "Igualar altura"),
    T("4", "alb(2)", "Igualar anchura"),
    T("5", "alb(4)", "Mostrar el/los cuadros seleccionado/s en primer plano"),
    T("6", "alb(5)", "Mostrar el/los cuadros seleccionado/s en último plano"),
    T("7", "mas", "Mostrar todas las opciones disponibles"),
    T("8", "alb(6)", "Aumentar el brillo de los cuadros seleccionados"),
    T("9", "alb(7)", "Disminuir el brillo de los cuadros seleccionados"),
    T("10", "factor", "Factor de escala"),
    T("11", "alb(8)", "Escalar el esquema al factor indicado a la izquierda"),
    T("12", "alb(9)", "Seleccionar todos los cuadros"),
    T("13", "alb(12)", "Alinear los cuadros verticalmente por el eje central"),
    T("14", "alb(13)", "Alinear los cuadros horizontalmente por el eje central"),
    T("15", "alb(10)", "Repartir los cuadros verticalmente"),
    T("16", "alb(11)", "Repartir los cuadros horizontalmente"),
    T("17", "alb(14)", kSimetria),
    T("18", "alb(15)", kSimetria),
};

// The colour picker's caption is set by the window that opens it.
constexpr FilaTraduccion kCl[] = {
    C("1", "Command1", "Aceptar"),
    C("2", "Command2", "Ampliar espectro"),
    C("3", "command3", "Azar"),
    C("4", "command4", "Cancelar"),
};

// Combo1 gets a tool tip and keeps its items, since a T row does not pass through the code that
// empties lists.
constexpr FilaTraduccion kFt[] = {
    V("t", "Fuente"),
    T("1", "format(0)"),
    T("2", "format(1)"),
    T("3", "format(2)"),
    T("4", "Combo1", "Tamaño de fuente"),
    T("5", "col"),
};

// The title is key "1" here and "t" in some other sections, so the key given to V has to follow
// the language file. Names such as Label1 recur in other tables without a clash, because the
// search covers just the root of the run and the objects below it.
constexpr FilaTraduccion kGd[] = {
    V("1", "Cuadrícula"),
    C("2", "Label1", "Ancho:"),
    C("3", "Label2", "Alto:"),
    C("4", "dibujar", "Dibujar"),
    C("5", "fijar", "Fijar"),
    C("6", "cancelar", "Cancelar"),
    C("7", "activar", "Activar"),
};

// The target is label1 with a small l, unlike Label1 in other tables. Names are compared with
// case, so the other spelling would find a different object or none, and with none the row is
// skipped.
constexpr FilaTraduccion kGr[] = {
    V("1", "Fondo"),
    C("2", "label1", "Restablecer"),
};

// xtitle is written through a C row, so its class decides how: a line edit, for example, is
// reached by its writable "text" property. Rows "13" and "14" become items 0 and 1 of cFormat, and
// code that uses the index depends on that order.
constexpr FilaTraduccion kHt[] = {
    V("1", "Configuración HTML"),
    C("2", "Label1", "Título:"),
    C("3", "Label4", "Tamaño:"),
    C("4", "Label2", "Color del título:"),
    C("5", "Label3", "Color de fondo:"),
    P("6", "ctlTabs1", 1, "Configuración"),
    P("7", "ctlTabs1", 2, "Exportar"),
    C("8", "xtitle", "Mi esquema"),
    C("9", "cOpenBrowser", "Mostrar la página al terminar"),
    C("10", "image3", "Guardar"),
    C("11", "image2", "Cancelar"),
    C("12", "Label5", "Exportar:"),
    L("13", "cFormat"),
    L("14", "cFormat"),
};

// A key added to this section of the language file reaches no control until it has a row here.
constexpr FilaTraduccion kOp[] = {
    V("1", "Abrir esquema"),
    C("2", "Option1", "Esquemas"),
    C("3", "Option2", "Todos los archivos"),
};

constexpr FilaTraduccion kPr[] = {
    V("1", "Impresión en curso"),
    C("2", "Label1", "El documento ha sido enviado a la impresora predeterminada."),
    C("3", "command1", "Aceptar"),
    C("4", "command2", "Cancelar impresión"),
};

// The calidad entries take the index plus 4 as key: calidad(0) has "4" and calidad(3) has "7". The
// parentheses are part of the object name and are compared as plain text; no array is indexed.
constexpr FilaTraduccion kPs[] = {
    V("1", "Configurar impresión"),
    C("2", "Label1", "Calidad:"),
    C("3", "Label2", "Orientación:"),
    C("4", "calidad(0)", "Borrador"),
    C("5", "calidad(1)", "Regular"),
    C("6", "calidad(2)", "Buena"),
    C("7", "calidad(3)", "Fotográfica"),
    C("8", "imprimir", "Imprimir"),
    C("9", "cancelar", "Cancelar"),
    C("10", "Label3", "Ampliación:"),
    C("11", "printback", "Imprimir fondo"),
};

// Key n goes to dir(n - 2): "2" to dir(0) and "8" to dir(6). If an element is inserted in the
// middle, the later pairs shift and have to be changed together.
constexpr FilaTraduccion kSh[] = {
    V("1", "Sombra"),
    T("2", "dir(0)", "Estirar sombra hacia arriba"),
    T("3", "dir(1)", "Estirar sombra hacia la derecha"),
    T("4", "dir(2)", "Estirar sombra hacia abajo"),
    T("5", "dir(3)", "Estirar sombra hacia izquierda"),
    T("6", "dir(4)", "Colocar sombras por defecto"),
    T("7", "dir(5)", "Disminuir la profundidad de la sombra"),
    T("8", "dir(6)", "Aumentar la profundidad de la sombra"),
};

// Keys "2" to "6" go to lbl(0) to lbl(4); from "7" on the targets have names of their own.
// BuscarTabla compares whole section names, so "sh" and "ash" cannot be taken for each other.
constexpr FilaTraduccion kAsh[] = {
    V("1", "Sombra avanzada"),
    C("2", "lbl(0)", "Desplazamiento horizontal:"),
    C("3", "lbl(1)", "Desplazamiento vertical:"),
    C("4", "lbl(2)", "Difuminado:"),
    C("5", "lbl(3)", "Transparencia:"),
    C("6", "lbl(4)", "Color:"),
    C("7", "sUsarColorCuadro", "Usar el color del cuadro"),
    C("8", "cOK", "Aceptar"),
    C("9", "cCancel", "Cancelar"),
};

// The adjacent literals of the second row join into one string at compile time, and the space that
// ends the first piece keeps "el" and "idioma" apart.
constexpr FilaTraduccion kLg[] = {
    V("1", "Seleccione su idioma"),
    C("2", "Label1",
      "Seleccione su idioma de la lista de la izquierda y pulse en el botón \"Usar mi idioma\" para determinar el "
      "idioma de la interfaz de Ramifloxia como ESPAÑOL."),
    C("3", "aceptar", "Usar mi idioma"),
};

// Keys "18" and "19" are not used; "59" and "help" both write the quick-help
// entry, and "help" comes last, so its text stays.
constexpr FilaTraduccion kMain[] = {
    C("1", "mArchivo"),
    C("2", "mNuevo"),
    C("3", "mAbrir"),
    C("4", "mGuardar"),
    C("5", "mPlugins"),
    C("6", "mCPlug(0)"),
    C("7", "mModoFacil"),
    C("8", "mPantallaCompleta"),
    C("8a", "mImageSel"),
    C("9", "mImprimir"),
    C("10", "mExportar"),
    C("11", "mSalir"),
    C("12", "mHTML"),
    C("13", "mPDF"),
    C("14", "mBMP"),
    C("15", "mCLP"),
    C("16", "mCLPWMF"),
    C("17", "mGIF"),
    C("20", "mJPG"),
    C("21", "mExportarWord"),
    C("22", "mPublicarInternet"),
    C("23", "mEsquema"),
    C("24", "mNuevoCuadro"),
    C("25", "mEliminarCuadro"),
    C("26", "mLigarCuadro"),
    C("27", "mDesligarCuadro"),
    C("28", "mBorrarTodasLasLigaduras"),
    C("29", "mTipoLineas"),
    C("30", "mDirectaLineas"),
    C("31", "mTroncoLineas"),
    C("32", "mLineas2"),
    C("33", "mLineas3"),
    C("34a", "mLineasT2"),
    C("35", "mCuadricula"),
    C("36", "mActivarCuadricula"),
    C("37", "mConfigurarCuadricula"),
    C("38", "mConfigAdv"),
    C("39", "mFormato"),
    C("40", "mAlineacion"),
    C("41", "mCentrado"),
    C("42", "mIzquierda"),
    C("43", "mDerecha"),
    C("43a", "mJustificado"),
    C("44", "mColorFuente"),
    C("45", "mFuente"),
    C("46", "mAlineacionIgualacion"),
    C("46a", "mPropiedades"),
    C("47", "mAjustes"),
    C("48", "mBordeCuadros"),
    C("49", "mAjustesCuadrícula"),
    C("50", "mConfiguraciones"),
    C("51", "mIdioma"),
    C("52", "mSombras"),
    C("53", "mActSombras"),
    C("54", "mConfigSombras"),
    C("55", "mFondo"),
    C("56", "mCambiarFondo"),
    C("57", "mRestaurarFondo"),
    C("58", "mAyuda"),
    C("59", "mQuickHelp"),
    C("60", "mInternet"),
    C("61", "mPandrelCom"),
    C("62", "mRamifloxiaWWW"),
    C("63", "mAcercaDe"),
    T("64", "tool(0)"),
    T("65", "tool(1)"),
    T("66", "tool(2)"),
    T("67", "tool(12)"),
    T("68", "tool(13)"),
    T("69", "tool(3)"),
    T("70", "tool(4)"),
    T("71", "tool(5)"),
    T("72", "tool(6)"),
    T("73", "tool(7)"),
    T("74", "tool(8)"),
    T("75", "tool(9)"),
    T("76", "tool(10)"),
    T("77", "tool(11)"),
    T("78", "cuadrosel"),
    T("79", "tool(14)"),
    C("80", "mCopiar"),
    C("81", "mPegar"),
    C("82", "mDeshacer"),
    C("83", "mInstalar"),
    C("84", "mFlechas"),
    C("85", "mReabrir"),
    C("86", "mThT"),
    C("87", "mThSz(0)"),
    C("88", "mThSz(1)"),
    C("89", "mThSz(2)"),
    C("90", "mEsquemasEjemplo"),
    C("91", "mSeleccionarTodo"),
    C("92", "mLineasLlave"),
    C("93", "mLineasLlaveEx"),
    C("94", "mLineasT2C"),
    C("95", "mElbow"),
    C("96", "mTipoFormaCuadro"),
    C("97", "mFormaCuadro(0)"),
    C("98", "mFormaCuadro(1)"),
    C("99", "mFormaCuadro(2)"),
    C("100", "mFormaCuadro(3)"),
    C("101", "mIman"),
    C("102", "mTipoSombra"),
    C("help", "mQuickHelp"),
};

// On a check box, writing the caption leaves the checked state alone, so translating a window that
// is already open does not undo a choice made in it.
constexpr FilaTraduccion kFl[] = {
    V("1", "Flechas"),
    C("2", "dibujarflechas", "Dibujar flechas"),
    C("3", "Label1", "Altura:"),
    C("4", "Label2", "Anchura:"),
    C("5", "Label3", "Color:"),
    C("6", "fijar", "Fijar"),
    C("7", "cancelar", "Cancelar"),
    C("8", "cFillArrows", "Rellenar flechas"),
};

// The About box sets `esq(0)` from its own text right after the translation.
constexpr FilaTraduccion kAb[] = {
    C("1", "Label1",
      "Ramifloxia realiza copias de seguridad cada un minuto que son guardadas en C:\\CopiaSeguridad.qzm."),
    C("2", "tipEaster"),
    C("3", "esq(4)",
      "Completo programa para la creación de esquemas de arbóreos, con múltiples posiblidades de exportación y "
      "diseño."),
    C("4", "esq(0)", " Acerca de Ramifloxia"),
    V("5", "Acerca de..."),
    C("6", "command1", "Cerrar"),
    C("7", "Label2"),
};

// Keys "2", "3" and "5" also write the caption of a borderless page frame;
// the link button keeps six spaces in front of its text for its picture.
constexpr FilaTraduccion kTx[] = {
    V("1", "Cuadro"),
    P("2", "ctabs", 1, "Texto"),
    C("2", "Frame1"),
    P("3", "ctabs", 2, "Imagen"),
    C("3", "Frame2"),
    {"5", "cLinkBtn", D::Caption, 0, "      ", "      Enlace..."},
    C("5", "Frame5"),
    C("6", "enlace(0)", "Página web:"),
    C("7", "enlace(1)", "Esquema:"),
    C("8", "enlace(2)", "Programa:"),
    C("9", "command1", "Buscar"),
    T("10", "image1"),
    C("11", "image1", "Aceptar"),
    T("12", "image2"),
    C("12", "image2", "Cancelar"),
    T("13", "image3", "Transparente"),
    T("14", "cSimb", "Símbolos y caracteres especiales"),
};

// Tab 1 takes key "2" and then "17"; the text of "17" stays.
constexpr FilaTraduccion kSt[] = {
    V("1", "Configuración"),
    C("2", "limites"),
    P("2", "tabs", 1, "Límites del papel"),
    C("3", "dibujarlimites", "Dibujar límites"),
    C("4", "Label1", "Anchura:"),
    C("5", "Label2", "Altura:"),
    C("6", "guardar", "Guardar"),
    C("7", "cancelar", "Cancelar"),
    T("8", "switch", "Haga clic aquí para intercambiar las medidas"),
    C("9", "stval(0)", "Guardar siempre todo en el mismo archivo"),
    C("10", "stval(1)", "Usar siempre el selector de colores de Windows"),
    C("11", "stval(2)", "Recuperar archivos cuando Ramifloxia cierre mal por última vez"),
    C("12", "stval(3)", "Transparentar imágenes GIF y WMF"),
    C("20", "stval(4)", "Magnetizar las ventanas del programa entre sí"),
    C("33", "stval(5)", "No cargar imágenes que ocupen más de:"),
    C("13", "Label3", "Dirección de movimiento de la rueda del ratón:"),
    L("14", "mwdir"),
    L("15", "mwdir"),
    C("16", "Label4", "Cantidad de desplazamiento:"),
    P("17", "tabs", 1, "Límites del papel"),
    P("18", "tabs", 2, "Miscelánea"),
    P("19", "tabs", 3, "Rueda ratón"),
    C("21", "Label5", "Configuración gráfica:"),
    L("22", "cGConfig"),
    L("23", "cGConfig"),
    L("24", "cGConfig"),
    C("25", "Label6", "Opciones del selector de fuentes:"),
    C("26", "cFontPreview", "Previsualizar la fuente de cada menú"),
    C("27", "cTextFont", "Usar el texto del cuadro en vez del nombre de la fuente"),
    C("28", "Label7", "fuentes por columna"),
    C("29", "Label8", "Opciones de \"Abrir imagen\":"),
    C("30", "cOpenPreview", "Previsualizar imágenes"),
    C("31", "cRealSize", "Previsualizar tamaño real"),
    C("32", "cUseGDIP",
      "Usar GDI+ para los gráficos de pantalla (sólo si dispone de gdiplus.dll) [Requiere reiniciar Ramifloxia]"),
    P("34", "tabs", 4, "Visual"),
    P("35", "tabs", 5, "Avanzado"),
};

// Text1 has its content replaced, not a caption, so a comment that must be kept has to be put in
// after the translation has run.
constexpr FilaTraduccion kJp[] = {
    V("t", "Configuración de JPG"),
    C("1", "Label1", "Calidad:"),
    C("2", "Label3", "Comentario:"),
    C("3", "Label4", "Muestreo:"),
    C("4", "Check1", "Escala de grises"),
    C("5", "command1", "Comprimir"),
    C("6", "command2", "Cancelar"),
    X("7", "Text1", "Esquema generado con Ramifloxia"),
};

// With "t" as title the controls start at "1"; in a section titled by "1", such as kGr, they start
// at "2".
constexpr FilaTraduccion kMs[] = {
    V("t", "Selector de imágenes"),
    C("1", "insertar", "Insertar"),
    C("2", "cambiarcarpeta", "Cambiar carpeta"),
};

// Key n goes to pbutton(n - 1), where kSh has n - 2, because the title here does not use up a
// number.
constexpr FilaTraduccion kPtb[] = {
    V("t", "Propiedades"),
    T("1", "pbutton(0)", "Mostrar el cuadro solido"),
    T("2", "pbutton(1)", "Mostrar el cuadro transparente"),
    T("3", "pbutton(2)", "Aumentar el margen del cuadro"),
    T("4", "pbutton(3)", "Disminuir el margen del cuadro"),
};

// Keys "3" to "5" go to oDither(0) to oDither(2). The design text of tComment ends in \r\n, while
// a Qt text edit gives line breaks back as \n, so the two would not compare equal.
constexpr FilaTraduccion kFgif[] = {
    V("1", "Opciones de la imagen GIF"),
    C("2", "Frame1", "Método de colores"),
    C("3", "oDither(0)", "Sólidos (más rápido)"),
    C("4", "oDither(1)", "Ordenados"),
    C("5", "oDither(2)", "Floyd-Steinberg (alta calidad)"),
    C("6", "Frame2", "Configuración GIF"),
    C("7", "cTransparent", "Color transparente (fondo)"),
    C("8", "cInterlaced", "GIF entrelazado (carga progresiva)"),
    C("9", "Label3", "Comentario:"),
    X("10", "tComment", "Esquema generado con Ramifloxia\r\n"),
    C("11", "command1", "Aceptar"),
    C("12", "command2", "Cancelar"),
};

// The pane has no caption of its own.
constexpr FilaTraduccion kPreviewDlg[] = {
    C("1", "chkPreview", "Previsualizar"),
    C("2", "lblWait", "Cargando..."),
    C("3", "chkFitMode", "Ver 100%"),
    C("4", "lSug"),
};

// One row is enough to get the title written. Without a table BuscarTabla would return nullptr,
// and TraducirFormulario would run over no rows and leave the title as it was.
constexpr FilaTraduccion kCh[] = {
    V("1", "Mapa de caracteres"),
};

// Ties each section name to its rows; a table missing from this list compiles but BuscarTabla
// cannot find it. The search stops at the first equal name, so a duplicate would hide the later
// table. Each array converts to a span with its own length, so adding a row to a table needs no
// change here.
constexpr TablaTraduccion kTablas[] = {
    {"ad", kAd},   {"al", kAl},     {"cl", kCl},   {"ft", kFt},     {"gd", kGd},     {"gr", kGr},
    {"ht", kHt},   {"op", kOp},     {"pr", kPr},   {"ps", kPs},     {"sh", kSh},     {"ash", kAsh},
    {"lg", kLg},   {"main", kMain}, {"fl", kFl},   {"ab", kAb},     {"tx", kTx},     {"st", kSt},
    {"jp", kJp},   {"ms", kMs},     {"ptb", kPtb}, {"fgif", kFgif}, {"previewdlg", kPreviewDlg},
    {"ch", kCh},
};

} // namespace

std::span<const TablaTraduccion> TablasTraduccion()
{
    // The span refers to constants with static storage, so it and pointers to its elements, such
    // as the one BuscarTabla returns, stay valid as long as the program runs. The tables are built
    // at compile time, so this can be called at any moment, even while other statics are being
    // initialised.
    return kTablas;
}

} // namespace modIdioma
