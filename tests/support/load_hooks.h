#pragma once
// A loader host made of function objects, for tests and benchmarks without
// a window. An empty member does nothing.
#include "docfile/document_file.h"

#include <functional>

class QWidget;

namespace rf {

struct LoadHooks : LoadHost
{
    std::function<void(int NumOpt)> OnRedibujarTodo;
    std::function<void()> OnMoverPagina;
    LoadProgress progreso;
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
    const LoadProgress *Progreso() const override { return &progreso; }
    QWidget *MessageParent() const override { return parent; }
};

} // namespace rf
