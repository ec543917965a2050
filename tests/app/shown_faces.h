#pragma once
// What the window shows of its page, every face drawn, and each box's face
// with its decorations, for the tests that compare two ways of reaching
// the same boxes (a late face, a repaint outside a redraw) with a full
// redraw; and the boxes of such a diagram made at their places.
#include "app/box_control.h"
#include "app/main_window.h"
#include "app/page_widget.h"

#include <QApplication>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

// A box's place, size (twips), shape and back colour.
struct BoxPlace
{
    float left, top, width, height;
    qint16 shape;
    qint32 back;
};

// One box per place, made as the window makes them; captioned "C<i>", or
// without a caption.
inline void PlaceBoxes(Form1 &form, const std::vector<BoxPlace> &places, bool captions)
{
    while (form.doc().Count() < int(places.size()))
        form.NuevoCuadro(99);
    ASSERT_EQ(form.doc().Count(), int(places.size()));
    for (int i = 0; i < int(places.size()); ++i) {
        const BoxPlace &p = places[size_t(i)];
        qzmBox *b = form.cuadro(i);
        b->setCaption(captions ? QStringLiteral("C%1").arg(i) : QString());
        b->setShape(p.shape);
        b->setBackColor(p.back);
        b->Move(p.left, p.top, p.width, p.height);
    }
}

struct ShownFaces
{
    QImage window;
    std::vector<QImage> faces;
};

// Taken once the events waiting have run (the page shows what is pending).
inline ShownFaces TakeShownFaces(Form1 &form)
{
    QApplication::processEvents();
    ShownFaces s;
    s.window = form.cont()->grab().toImage();
    for (int i = 0; i < form.doc().Count(); ++i)
        s.faces.push_back(form.cuadro(i)->Composed());
    return s;
}

inline void ExpectSameFaces(const ShownFaces &got, const ShownFaces &want, const QString &what)
{
    EXPECT_TRUE(got.window == want.window) << qPrintable(what);
    ASSERT_EQ(got.faces.size(), want.faces.size()) << qPrintable(what);
    for (size_t i = 0; i < want.faces.size(); ++i)
        EXPECT_TRUE(got.faces[i] == want.faces[i]) << qPrintable(what) << ": face " << i;
}
