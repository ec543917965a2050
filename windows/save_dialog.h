#pragma once
// The save window `sv`: the program's own dialog for choosing a folder and a
// file name, used to save the document and for every export to a file. Its
// `Tipo` chooses the extension and the writer that receives the path:
//
//   Tipo  extension  target
//   0     .qzm       document (GuardarEsquema with thumbnail)
//   1     .html      web page
//   2     .bmp       flattened page as a BMP (GuardarBitmap)
//   3     .gif       GIF
//   5     .jpg       JPEG
//   6     .pdf       PDF
//
// Writers are registered per Tipo (SetWriter); a Tipo without one tells the
// user that this kind of file is not available yet. The window asks before
// replacing an existing file, but never deletes it: the writers replace a
// file only with a complete new one, so answering Yes and then cancelling a
// later step (an options window) leaves the old file in place.
//
// Also here: FolderView, the folder tree of this window and of the open
// dialog.
#include "model/document.h"
#include "docfile/document_file.h"
#include "export/flatten.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QTreeView>

#include <functional>

class hP;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace rf {

// Folder tree (the design's ucFolderView): the folders of the file system,
// one selected; `path` is the selected folder (no trailing separator except
// for the root). Change is raised when the folder changes, by the user or by
// setPath.
class FolderView : public QTreeView
{
    Q_OBJECT
public:
    explicit FolderView(QWidget *parent = nullptr);
    QString path() const { return m_path; }
    // Selects the folder (cleaned up); a folder that does not exist is
    // refused (false, nothing changes).
    bool setPath(const QString &folder);

signals:
    void Change();

protected:
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void currentFolderChanged(const QModelIndex &current);
    // Scrolls the selected folder into view once the rows are there.
    void ScheduleScroll();
    QFileSystemModel *m_model = nullptr;
    QString m_path;
    bool m_settingPath = false;
    bool m_scrollPending = false;  // set by setPath until the user moves in the tree
    bool m_scrollQueued = false;
};

// The folder with a "/" appended when it lacks one (`AddBackslash`).
QString AddSeparator(const QString &folder);

// What a writer did with the path it was given.
enum class SaveOutcome {
    Done,       // written, or handed to an options window that writes it
    Cancelled,  // the user cancelled a later step (an options window)
    Failed,     // could not be written; the writer has told the user
};
// A writer: receives the full path (extension included) and the window that
// owns its messages.
using SaveWriter = std::function<SaveOutcome(const QString &path, QWidget *parent)>;

// `GuardarEsquema(path, SaveThumb true)` on the document; a failure is told
// with AvisarGuardado.
SaveWriter DocumentWriter(Document &doc, ThumbnailSource thumbnail);
// `GuardarBitmap(path, cCont, 0, False)`; a failure is told with AvisarBitmap.
SaveWriter BitmapWriter(Document &doc, const FlattenHost &hooks);

// What the dialog asks of its owner.
class SaveHost
{
public:
    virtual ~SaveHost() = default;
    // `Form1.Ayuda(Tema, SegundaLinea)`: the window's help.
    virtual void Ayuda(const QString &Tema, bool SegundaLinea) = 0;
};

class SaveDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int Tipo READ Tipo WRITE setTipo)

public:
    // The dialog reads and writes `doc.UltimaRuta`. Writers for Tipo 0 and 2
    // are not set here: the owner registers the ones it has.
    SaveDialog(Document &doc, SaveHost &host, QWidget *parent = nullptr);
    ~SaveDialog() override;

    int Tipo() const { return m_tipo; }
    // Stores the value; for a known Tipo the extension label follows.
    void setTipo(int value);
    // "." and the extension of the stored Tipo ("." for an unknown one); the
    // argument is not used.
    QString GetExt(int nTipo = 0) const;
    // The extension of a Tipo without the dot; empty for an unknown one.
    static QString ExtensionOf(int tipo);

    void SetWriter(int tipo, SaveWriter writer);
    bool HasWriter(int tipo) const { return m_writers.contains(tipo); }

    // ---- the window's steps (the controls call them; tests too) ----
    // Lists every file of Dir1's folder in File1.
    void Dir1_Change();
    // Puts the name's stem (the part before its last dot) into Text1.
    void File1_Click(const QString &name);
    void File1_DblClick(const QString &name);
    // The save step. True when the window closed (written, handed on or
    // cancelled later); false when it stays open (refused name, No to the
    // overwrite question, failed write).
    bool image1_Click();
    void image2_Click();
    void hp1_Click();

    FolderView *Dir1() const { return m_dir1; }
    QListWidget *File1() const { return m_file1; }
    QLineEdit *Text1() const { return m_text1; }
    QLabel *ext() const { return m_ext; }
    QPushButton *image1() const { return m_image1; }
    QPushButton *image2() const { return m_image2; }
    hP *hp1() const { return m_hp1; }

    // The full path the save step would use now (folder, name, extension).
    QString TargetPath() const;

private:
    Document &m_doc;
    SaveHost &m_host;
    int m_tipo = 0;
    QMap<int, SaveWriter> m_writers;
    FolderView *m_dir1 = nullptr;
    QListWidget *m_file1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLabel *m_ext = nullptr;
    QPushButton *m_image1 = nullptr;
    QPushButton *m_image2 = nullptr;
    hP *m_hp1 = nullptr;
};

}  // namespace rf
