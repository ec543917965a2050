#pragma once
// The properties bar `ptb` ("Propiedades"): solid or transparent boxes, a
// larger or smaller inner margin, applied to every selected box.
#include "app/bar_window.h"

class PropertiesBar : public BarWindow
{
    Q_OBJECT

public:
    explicit PropertiesBar(BarHost &host);

    static constexpr int kWidth = 105;   // 1575 twips
    static constexpr int kHeight = 25;   // 375 twips

    PicButton *pbutton(int i) const { return m_pbutton[i]; }
    Q_INVOKABLE void pbutton_Click(int Index);

private:
    PicButton *m_pbutton[4] = {};
};
