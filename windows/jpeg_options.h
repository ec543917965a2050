#pragma once
// The window `jp` ("Configuración de JPG"): quality, comment and, once
// widened with `more`, the sampling of the luminance and a grey-scale
// box. "Comprimir" hands the choices and `QueryPath` to GuardarJPG and
// closes the window; "Cancelar" closes it and writes nothing. Every showing
// starts anew: quality 100, "2:2  [Defecto]", colour, the comment of the
// language file and the narrow width.
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace rf {

struct JpegOptionsHooks
{
    // `Form1.GuardarJPG(Ruta, calidad, subSample, grayScale, lComment)`.
    std::function<void(const QString &Ruta, int calidad, const QString &subSample, bool grayScale,
                       const QString &lComment)>
        GuardarJPG;
    // `Form1.Ayuda(Tema, SegundaLinea)`; the help button is disabled without it.
    std::function<void(const QString &Tema, bool SegundaLinea)> Ayuda;
    // The enhanced dialog look (`eMenu`).
    bool eMenu = false;
};

class JpegOptionsDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString QueryPath READ QueryPath WRITE setQueryPath)

public:
    explicit JpegOptionsDialog(JpegOptionsHooks hooks, QWidget *parent = nullptr);

    QString QueryPath() const { return m_queryPath; }
    void setQueryPath(const QString &path) { m_queryPath = path; }

    // The items of the sampling list, in order.
    static QStringList SubSampleItems();

    Q_INVOKABLE void Check1_Click();
    Q_INVOKABLE void command1_Click();
    Q_INVOKABLE void command2_Click();
    Q_INVOKABLE void more_Click();
    Q_INVOKABLE void hp1_Click();

    QScrollBar *HScroll1() const { return m_hscroll; }
    QPlainTextEdit *Text1() const { return m_text1; }
    QComboBox *cboSubSample() const { return m_cbo; }
    QCheckBox *Check1() const { return m_check1; }
    QPushButton *more() const { return m_more; }

private:
    JpegOptionsHooks m_hooks;
    QString m_queryPath;
    QScrollBar *m_hscroll = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
    QComboBox *m_cbo = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_more = nullptr;
};

} // namespace rf
