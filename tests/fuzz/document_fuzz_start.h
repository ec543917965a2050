#pragma once
// The start-up the document fuzz targets share: an offscreen application
// (fonts for the captions and the font check of box records), scripted
// answers to every message, and the font configuration and settings file
// loaded once, before the runs.
#include "docfile/document_file.h"
#include "model/document.h"
#include "tests/support/scripted_messages.h"

#include <QGuiApplication>

#include <memory>

namespace rf::test {

inline void StartDocumentFuzzing(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    rf::MessageService::install(std::make_shared<rf::ScriptedMessages>());
    rf::Document warm;
    warm.ResetDefault();
    rf::PropertyBag bag;
    rf::CargarRBF(bag, warm);
}

} // namespace rf::test
