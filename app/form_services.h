#pragma once
// The main window's side of the services that lower layers ask of it: the
// full redraw's host, the flattened picture's host and the document loader's
// host. Form1 creates one of each when it is built and hands them down.
#include "docfile/document_file.h"
#include "docfile/thumbnails.h"
#include "export/flatten.h"
#include "render/redraw.h"
#include "windows/picture_wait_window.h"

#include <functional>

class Form1;

class FormRedrawHost final : public rf::render::RedrawHost
{
public:
    explicit FormRedrawHost(Form1 &form);
    void Cls() override;
    void SetPageBackColor(int32_t colour) override;
    void FitPage() override;
    void ComprobarScrolls(int flags) override;
    void Logd(const QString &line) override;
    void CrearUndo() override;
    int &PageGrown() override;
    rf::PictureWaitWindow &PictureWait() override { return m_pictureWait; }
    const rf::pictures::DocumentThumbnailReader &DocumentThumbnails() override { return rf::DocumentThumbnails(); }

private:
    Form1 &m_form;
    rf::PictureWaitWindow m_pictureWait;
};

class FormFlattenHost final : public rf::FlattenHost
{
public:
    explicit FormFlattenHost(Form1 &form) : m_form(form) {}
    void RedibujarTodo(rf::clsSurface *Disp, bool SinCuadricula, int NumOpt, bool SinFondo) const override;
    void DibujarForma(rf::clsSurface &Disp, int sForma, qint32 sColor, float sx, float sy, float sWidth,
                      float sHeight) const override;
    rf::clsSurface *ScreenSurface() const override;
    QImage PageImage() const override;
    void RepaintReused(int NumOpt) const override;

private:
    Form1 &m_form;
};

// Lets a load's progress through at most once every `intervalMs`: on a big
// diagram a bar repainted for every box costs more than reading the boxes.
// The clock (milliseconds) is the monotonic clock unless one is given.
class ProgressThrottle
{
public:
    explicit ProgressThrottle(qint64 intervalMs, std::function<qint64()> clock = {});
    // The progress starts: the first position is due one interval later.
    void Start();
    // True (and the interval starts again) when a position is due now.
    bool Due();

private:
    qint64 m_interval;
    std::function<qint64()> m_clock;
    qint64 m_last = 0;
};

class FormLoadHost final : public rf::LoadHost, private rf::LoadProgress
{
public:
    explicit FormLoadHost(Form1 &form);
    void RedibujarTodo(int NumOpt) const override;
    void MoverPagina() const override;
    const rf::LoadProgress &Progreso() const override { return *this; }
    QWidget *MessageParent() const override;

private:
    // The window's progress bar.
    void Mostrar(int max) const override;
    void Posicion(int position) const override;
    void Ocultar() const override;

    Form1 &m_form;
    mutable ProgressThrottle m_throttle{50};
};
