#pragma once

class QImage;

namespace mv {

// Whether an icon of the desktop's theme, drawn as the views draw a symbol (its coverage alone,
// in one colour), still shows a glyph. Themes of full-colour icons (Tango, the colour half of
// Adwaita) draw a page, a screen or a box as an opaque shape with the picture inside in colour:
// in one colour only the outline stays, a white square or a blob where the symbol should be.
// Not legible are, measured on the rendered icon:
// - a blank image: nothing, or next to nothing, is drawn;
// - an image without alpha variation: every pixel equally covered (a filled square to its
//   edges, or a uniform veil);
// - a solid block in colour: the drawn pixels fill their bounding box (at least 70 %, with
//   hardly any enclosed transparent hole), the box is no thin bar (a minus keeps its meaning as
//   a silhouette), and the icon's opaque pixels vary in lightness: its meaning lay in colours
//   that one colour cannot carry. A one-coloured solid shape is a symbol drawn so on purpose.
[[nodiscard]] bool isLegibleGlyph(const QImage& rendered);

} // namespace mv
