#pragma once
// The program's entry point `Main`: makes the main window and shows it,
// which runs its load handler first. After it returns everything runs from
// window events, menu commands and timers.
#include <QString>
#include <QStringList>

class Form1;
class FormServices;

// The command line from the arguments: a single argument is taken whole
// (quotes and edge spaces are part of the name); several are joined by
// single spaces (a path given unquoted, split at its blanks, comes back
// whole).
QString CommandLineOf(const QStringList &arguments);

// How the program was asked to start: its command line and whether its
// window starts minimised (`kArgMinimizado` as the first argument, which
// tool button 0 gives a further instance; what follows it is the command
// line).
struct StartRequest
{
    QString commandLine;
    bool minimised = false;
};
StartRequest StartRequestOf(const QStringList &arguments);

// Shows the main window (not modally) with `commandLine` as its command
// line, and returns it. The window deletes itself when it has unloaded.
// The window is built with `services` (which must outlive it): those of the
// layers above this one (the plug-in host) come in through them. With
// `minimised` the window starts minimised and takes the focus.
Form1 *Main(const QString &commandLine, FormServices &services, bool minimised = false);
