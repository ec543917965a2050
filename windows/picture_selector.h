#pragma once
// The picture selector `ms`: a modeless tool window with a folder tree on
// the left and, on the right, every picture and diagram file of the chosen
// folder with a thumbnail. "Insertar" (or a double click on a file) adds a
// new box that shows the file's picture at its thumbnail size. The window
// can dock itself at the right edge of the screen beside the main window.
//
// Listing loads every file in full to learn its size; only the first 100
// files get a thumbnail drawn, the others show their name alone. A file the
// picture loader cannot read, or a diagram without a stored thumbnail,
// stands as the placeholder picture (thumbnail and size); nothing stops the
// listing. Insertion needs a listed file selected; a cancelled folder
// choice changes nothing.
#include "model/document.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSizeGrip;
class QSplitter;
class QToolButton;
class fsImgListBox;

namespace rf {

class FolderView;

// What the selector needs of the main window.
class PictureSelectorHost
{
public:
    virtual ~PictureSelectorHost() = default;
    // `NuevoCuadro(0)`: a new box after the current one, page redrawn.
    virtual void NuevoCuadro() = 0;
    // `RedibujarTodo` (no surface, False, 0, False).
    virtual void RedibujarTodo() = 0;
    // `HourGlass(Activate)`.
    virtual void HourGlass(bool Activate) = 0;
    // Pops up the main window's thumbnail-size menu at a screen position
    // (the selector has set `ThOperation` to 1 first).
    virtual void MostrarMenuMiniaturas(const QPoint &globalPos) = 0;
    // Registers the window with the magnetic-window manager.
    virtual void RegistrarMagnetico(QWidget *window) = 0;
    // The main window, moved when docking.
    virtual QWidget *MainWindow() = 0;
};

class PictureSelector : public QWidget
{
    Q_OBJECT

public:
    // The 30 picture patterns, in the order they are listed.
    static const QStringList &Patterns();

    // Reads `doc.UltimaRuta`, `doc.eMenu`, writes `doc.ThOperation` and the
    // new boxes.
    PictureSelector(Document &doc, PictureSelectorHost &host, QWidget *owner = nullptr);
    ~PictureSelector() override;

    // The window's load, run when it is first shown: translation, dialog
    // look, the last folder selected in the tree (which lists it), and the
    // magnet when "misc" / "magnetic" is "1".
    void Form_Load();

    // ---- the window's steps (the controls call them; tests too) ----
    // Lists the current folder into `lista`.
    Q_INVOKABLE void FillImageList();
    // Lists another folder (the tree's Change does this).
    void SetFolder(const QString &folder);
    Q_INVOKABLE void insertar_Click();
    Q_INVOKABLE void cambiarcarpeta_Click();
    Q_INVOKABLE void dock_Click();
    Q_INVOKABLE void foldertree_Click();
    Q_INVOKABLE void thSizeMenu_Click();
    // A wheel turn; `towardsUser` moves the list down one row.
    void MouseWheel(bool towardsUser);

    // The folder of the hidden file list ("" before the first listing).
    QString FolderPath() const { return m_folder; }
    // Fitted thumbnail size of each listed file, in twips.
    const QList<QSize> &ThumbSizes() const { return m_thumbSizes; }
    bool Docked() const { return m_docked; }
    // The main window's and the selector's place before docking.
    QRect SavedMainRect() const { return m_savedMain; }
    QRect SavedSelectorRect() const { return m_savedSelf; }

    FolderView *folders() const { return m_folders; }
    fsImgListBox *lista() const { return m_lista; }
    QFrame *tb() const { return m_tb; }
    QPushButton *insertar() const { return m_insertar; }
    QPushButton *cambiarcarpeta() const { return m_cambiarcarpeta; }
    QToolButton *dock() const { return m_dock; }
    QToolButton *foldertree() const { return m_foldertree; }
    QToolButton *thSizeMenu() const { return m_thSizeMenu; }
    QSplitter *split() const { return m_split; }
    QLabel *status() const { return m_status; }
    QProgressBar *progress() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void UpdateInsertar();
    QStringList ListFolder() const;
    static void SetFrameRect(QWidget *w, const QRect &frame);

    Document &m_doc;
    PictureSelectorHost &m_host;
    QString m_folder;
    QList<QSize> m_thumbSizes;
    QRect m_savedMain;
    QRect m_savedSelf;
    bool m_docked = false;
    bool m_loaded = false;

    QFrame *m_tb = nullptr;
    QPushButton *m_insertar = nullptr;
    QPushButton *m_cambiarcarpeta = nullptr;
    QToolButton *m_dock = nullptr;
    QToolButton *m_foldertree = nullptr;
    QToolButton *m_thSizeMenu = nullptr;
    QSplitter *m_split = nullptr;
    FolderView *m_folders = nullptr;
    fsImgListBox *m_lista = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QSizeGrip *m_sg = nullptr;
};

} // namespace rf
