#pragma once
// The plug-in host of the main window: the descriptor scan
// (`ComprobarPlugins`), the plug-in library scan (`ComprobarPlugins2`), the
// menu entries both kinds of plug-ins get in "Plug-ins" (`mCPlug`), at the
// end of "Exportar" (`mEPlug`) and of the help menu (`mHlpMnu`), and what a
// click on them runs.
//
// Menu tags: a plug-in library's entry carries "!", the plug-in number in
// four digits and the method to call ("!0001EntryPoint"); a descriptor's
// entry carries its values as a property string
// ("id=...;ontop=...;left=...;top=...;width=...;height=...;").
#include "app/window_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class Form1;
class QAction;

namespace rf::plugins {

class PluginHost : public QObject
{
    Q_OBJECT

public:
    explicit PluginHost(Form1 &form);

    // The host of `form`, or nullptr when none was installed.
    static PluginHost *Of(Form1 &form);

    void ComprobarPlugins();
    void ComprobarPlugins2();

    void AddPluginMenu(qint32 lPID, const QString &sCaption, const QString &sFunction, const QVariant &hImage);
    void AddExportMenu(qint32 lPID, const QString &sCaption, const QString &sFunction);
    void AddHelpMenu(qint32 lPID, const QString &sCaption, const QString &sFunction);

    // Clicks of the three menu arrays (element index).
    Q_INVOKABLE void mCPlug_Click(int Index);
    Q_INVOKABLE void mEPlug_Click(int Index);
    Q_INVOKABLE void mHlpMnu_Click(int Index);

    // Opens a plug-in window for a descriptor tag; returns it.
    QWidget *AbrirVentana(const QString &tag);

    // The plug-in objects in creation order (plug-in n is item n - 1).
    QList<QObject *> Objects() const;

private:
    // Loads the next element of the menu array `array` ("mCPlug" ...) after
    // its current last one; returns its index.
    int NuevoElemento(const QString &array, const QString &caption, const QString &tag);
    QAction *Elemento(const QString &array, int index) const;
    void LlamarPlugin(const QString &tag);
    void PublicarObjetos();
    // The messages naming the libraries left out at this start: those in
    // whose start a run ended, and those whose start could not be marked.
    void SayWhatWasSkipped(const QStringList &libraries, const QStringList &unmarked);

    Form1 &m_form;
    QList<QPointer<QObject>> m_objects;
};

// The window's services with the plug-in host: main() builds the window with
// them. The host of a window is made at its first use.
class PluginWindowServices final : public WindowServices
{
public:
    void ComprobarPlugins(Form1 &form) override;
    void ComprobarPlugins2(Form1 &form) override;
    void AddPluginMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction,
                       const QVariant &hImage) override;
    void AddExportMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction) override;
    void AddHelpMenu(Form1 &form, qint32 lPID, const QString &sCaption, const QString &sFunction) override;

private:
    static PluginHost &HostOf(Form1 &form);
};

} // namespace rf::plugins
