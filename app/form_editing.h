#pragma once
// The main window's side of the editing commands: the full redraw, texts of
// the language file, the window order of box faces and opening documents,
// for the commands of app/core that Form1's members forward to.
#include "model/editing.h"

class Form1;

// One host serves one command. The command's messages, and the failures
// of the redraws it asks for, are kept in order and shown when the host
// goes, that is once the command is over.
class FormEditingHost : public rf::EditingHost
{
public:
    explicit FormEditingHost(Form1 &form) : m_form(form) {}
    ~FormEditingHost() override;
    FormEditingHost(const FormEditingHost &) = delete;
    FormEditingHost &operator=(const FormEditingHost &) = delete;

    void RedibujarTodo(int NumOpt) override;
    QString LeerMensaje(const QString &key) override;
    void ZOrder(int index, int position) override;
    void CargarEsquema(const QString &Ruta, int OptNum) override;

private:
    Form1 &m_form;
};
