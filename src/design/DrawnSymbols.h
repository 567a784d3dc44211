#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace mv::DrawnSymbols {

// Glyphs the bundled icon theme has no fitting icon for, drawn as vector shapes in one colour
// so they sit among the theme's symbolic icons.
enum class Glyph {
    // A magic wand with sparkles beside its tip.
    wand,
    // "</>": angle brackets around a slash, for source code.
    sourceCode,
};

// Draws `glyph` filling the square `box` in `color`.
void paint(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color);

// Crosses out what is already drawn in the square `box`: clears a band along the diagonal from
// the top left to the bottom right, then draws a line in `color` inside the band, so the slash
// stays readable over a filled shape.
void paintSlash(QPainter& painter, const QRectF& box, const QColor& color);

} // namespace mv::DrawnSymbols
