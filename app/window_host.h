#pragma once
// What the factories of the named windows (app/ventanas.h) are given: the
// document, the main window and its side of each group of windows. The
// window's side is in app/form_window_host.cpp.
class BoxEditHost;
class QWidget;

namespace rf {

class Document;
class DocumentWindowsHost;
class ExportHost;
class HelpHost;
class LanguageHost;
class PrintHost;
class PropertyHost;

class WindowHost
{
public:
    virtual ~WindowHost() = default;

    virtual Document &Doc() = 0;
    // The main window: owner of a window made without one.
    virtual QWidget *Window() = 0;

    virtual PropertyHost &Properties() = 0;
    virtual DocumentWindowsHost &Documents() = 0;
    virtual ExportHost &Exports() = 0;
    virtual PrintHost &Printing() = 0;
    virtual HelpHost &Help() = 0;
    virtual LanguageHost &Language() = 0;
    virtual BoxEditHost &BoxEdit() = 0;
};

} // namespace rf
