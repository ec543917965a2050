#pragma once
// The open window `op`: a folder tree beside a picture list (`files`) of the
// folder's files, each document with its stored thumbnail and any other
// file with its file-type icon; "Esquemas" lists only "*.qzm", "Todos los
// archivos" everything. A click on a file shows its preview-cache picture,
// when there is one, in the small window `pw` to the right of the dialog.
// Opening loads the document through the main window's loader and, when it
// loaded, enters it at the top of the recent files. Modeless and resizable.
//
// A document whose container cannot be read is left out of the list and the
// fill goes on with the next file.
#include "model/document.h"
#include "docfile/document_file.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class hP;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSizeGrip;
class QToolButton;
class fsImgListBox;

namespace rf {

class FolderView;

// What the dialog needs of the main window.
class OpenHost
{
public:
    virtual ~OpenHost() = default;
    // `CargarEsquema(Ruta, OptNum)`: the main window's loader (it tells the
    // user when the file cannot be read).
    virtual LoadResult CargarEsquema(const QString &Ruta, int OptNum) = 0;
    // `NuevoReciente(Ruta, RutaMiniatura)` and the menu refresh.
    virtual void NuevoReciente(const QString &Ruta, const QString &RutaMiniatura) = 0;
    // Pops up the main window's menu `mThSize` at a screen position (the
    // dialog has set `ThOperation` to 0 first).
    virtual void MostrarMenuMiniaturas(const QPoint &globalPos) = 0;
    // `Form1.Ayuda(Tema, SegundaLinea)`.
    virtual void Ayuda(const QString &Tema, bool SegundaLinea) = 0;
};

// Icon size of the thumbnail-size menu's items 0, 1, 2 ("Pequeñas",
// "Medianas", "Grandes"): 30 x 22, 60 x 45, 120 x 90 pixels.
QSize ThumbnailSizeOf(int Index);


class OpenDialog : public QDialog
{
    Q_OBJECT
public:
    // Reads and writes `doc.UltimaRuta` and `doc.ThOperation`.
    OpenDialog(Document &doc, OpenHost &host, QWidget *parent = nullptr);
    ~OpenDialog() override;

    // Shows the window (modeless) and gives `files` the focus.
    void Show();

    // ---- the window's steps (the controls call them; tests too) ----
    // Lists the folder again into `files`. False (message 17, list kept)
    // when the folder cannot be listed.
    Q_INVOKABLE bool Dir1_Change();
    // Preview of the selected item in `pw`, or `pw` closed.
    void files_Click();
    // Opens the selected document; false when nothing is selected.
    bool image1_Click();
    void image2_Click();
    void Option1_Click();
    void Option2_Click();
    void thSizeMenu_Click();
    void hp1_Click();
    // The thumbnail-size menu's item `Index` (0..2).
    Q_INVOKABLE void mThSz_Click(int Index);
    // Wheel notches: positive towards the user (the list moves down a row a
    // notch), negative away.
    void MouseWheel(int notches);

    // The pattern of the hidden file list: "*.qzm", or "*" for every file.
    QString Pattern() const { return m_pattern; }
    QString FolderPath() const;
    // The preview picture path of the last click ("" when none).
    QString RutaPreview() const { return m_rutaPreview; }

    // `ExtractIcon(FileName, picicon, PixelsXY)`: the file-type icon of
    // FileName, PixelsXY square, centred into a picture of `size` filled with
    // the window colour.
    static QImage ExtractIcon(const QString &FileName, int PixelsXY, QSize size = QSize(60, 45));

    FolderView *Dir1() const { return m_dir1; }
    fsImgListBox *files() const { return m_files; }
    QFrame *tb() const { return m_tb; }
    QRadioButton *Option1() const { return m_option1; }
    QRadioButton *Option2() const { return m_option2; }
    QToolButton *thSizeMenu() const { return m_thSizeMenu; }
    QFrame *sep() const { return m_sep; }
    QPushButton *image1() const { return m_image1; }
    QPushButton *image2() const { return m_image2; }
    hP *hp1() const { return m_hp1; }
    QLabel *pw() const { return m_pw; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FullPath(const QString &name) const;
    void Layout();

    Document &m_doc;
    OpenHost &m_host;
    QString m_pattern = QStringLiteral("*.qzm");
    QString m_folder;  // the hidden file list's path
    QString m_rutaPreview;

    FolderView *m_dir1 = nullptr;
    fsImgListBox *m_files = nullptr;
    QFrame *m_tb = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QToolButton *m_thSizeMenu = nullptr;
    QFrame *m_sep = nullptr;
    QPushButton *m_image1 = nullptr;
    QPushButton *m_image2 = nullptr;
    hP *m_hp1 = nullptr;
    QSizeGrip *m_cdragger = nullptr;
    QLabel *m_pw = nullptr;
};

}  // namespace rf
