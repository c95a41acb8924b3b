#pragma once

#include "ScorePage.h"

#include <QByteArray>

namespace mivo::demo {

// Draws a score page (staves, bar numbers, title, note heads) and returns it as
// PNG bytes. Needs a QGuiApplication for its fonts.
class ScorePageRenderer {
public:
    static constexpr int kWidth = 827; // A4 at 100 dots per inch
    static constexpr int kHeight = 1169;

    static QByteArray RenderPng(const ScorePage& page);
};

} // namespace mivo::demo
