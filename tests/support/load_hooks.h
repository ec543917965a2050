#pragma once
// A loader host made of function objects, for tests and benchmarks without
// a window. An empty member does nothing.
#include "docfile/document_file.h"

#include <functional>

class QWidget;

namespace rf {

// A load's progress made of function objects; an empty member does nothing.
struct ProgressHooks : LoadProgress
{
    std::function<void(int max)> OnMostrar;
    std::function<void(int position)> OnPosicion;
    std::function<void()> OnOcultar;

    void Mostrar(int max) const override
    {
        if (OnMostrar)
            OnMostrar(max);
    }
    void Posicion(int position) const override
    {
        if (OnPosicion)
            OnPosicion(position);
    }
    void Ocultar() const override
    {
        if (OnOcultar)
            OnOcultar();
    }
};

struct LoadHooks : LoadHost
{
    std::function<void(int NumOpt)> OnRedibujarTodo;
    std::function<void()> OnMoverPagina;
    ProgressHooks progreso;
    QWidget *parent = nullptr;

    void RedibujarTodo(int NumOpt) const override
    {
        if (OnRedibujarTodo)
            OnRedibujarTodo(NumOpt);
    }
    void MoverPagina() const override
    {
        if (OnMoverPagina)
            OnMoverPagina();
    }
    const LoadProgress &Progreso() const override { return progreso; }
    QWidget *MessageParent() const override { return parent; }
};

} // namespace rf
