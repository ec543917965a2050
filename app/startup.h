#pragma once
// The program's entry point `Main`: makes the main window and shows it,
// which runs its load handler first. After it returns everything runs from
// window events, menu commands and timers.
#include <QString>
#include <QStringList>

class Form1;

// The command line as the original received it: the arguments joined by
// single spaces (a path given unquoted, split at its blanks, comes back whole).
QString CommandLineOf(const QStringList &arguments);

// Shows the main window (not modally) with `commandLine` as its command
// line, and returns it. The window deletes itself when it has unloaded.
Form1 *Main(const QString &commandLine);
