#include "design/GlyphLegibility.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mv {

namespace {

// A pixel counts as drawn at half coverage or more.
constexpr int drawnAlpha = 128;
// Opaque enough for its colour to be what shows.
constexpr int opaqueAlpha = 250;
// At least this share of the image must be drawn.
constexpr double leastDrawnShare = 0.02;
// A block fills this share of its bounding box or more ...
constexpr double blockFill = 0.70;
// ... with enclosed transparent holes of less than this share of it ...
constexpr double blockHoles = 0.05;
// ... and a shorter side of at least this share of the longer one (a bar is no block).
constexpr double blockAspect = 0.4;
// Lightness spread (standard deviation, 0 .. 255) above which the icon draws in colours.
constexpr double colouredSpread = 8.0;

// The transparent pixels of `box` that no transparent path connects to the box's edge.
int enclosedHoles(const QImage& image, const QRect& box)
{
    const int width = box.width();
    const int height = box.height();
    const auto clear = [&](int x, int y) { return qAlpha(image.pixel(box.x() + x, box.y() + y)) < drawnAlpha; };
    std::vector<char> reached(std::size_t(width) * height, 0);
    std::vector<std::pair<int, int>> pending;
    for (int x = 0; x < width; ++x) {
        pending.emplace_back(x, 0);
        pending.emplace_back(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        pending.emplace_back(0, y);
        pending.emplace_back(width - 1, y);
    }
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        char& seen = reached[std::size_t(y) * width + x];
        if (seen || !clear(x, y))
            continue;
        seen = 1;
        pending.emplace_back(x + 1, y);
        pending.emplace_back(x - 1, y);
        pending.emplace_back(x, y + 1);
        pending.emplace_back(x, y - 1);
    }
    int holes = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            holes += clear(x, y) && !reached[std::size_t(y) * width + x];
    return holes;
}

} // namespace

bool isLegibleGlyph(const QImage& rendered)
{
    if (rendered.isNull())
        return false;
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    int lowestAlpha = 255;
    int highestAlpha = 0;
    int drawn = 0;
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    double lightnessSum = 0;
    double lightnessSquares = 0;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int alpha = qAlpha(pixel);
            lowestAlpha = std::min(lowestAlpha, alpha);
            highestAlpha = std::max(highestAlpha, alpha);
            if (alpha >= opaqueAlpha) {
                const double lightness = qGray(pixel);
                lightnessSum += lightness;
                lightnessSquares += lightness * lightness;
                ++opaque;
            }
            if (alpha < drawnAlpha)
                continue;
            ++drawn;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const int area = image.width() * image.height();
    if (lowestAlpha == highestAlpha || drawn < std::max(3.0, leastDrawnShare * area))
        return false;
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    const double fill = double(drawn) / (box.width() * box.height());
    const double holes = double(enclosedHoles(image, box)) / (box.width() * box.height());
    const bool bar = std::min(box.width(), box.height()) < blockAspect * std::max(box.width(), box.height());
    if (fill < blockFill || holes >= blockHoles || bar)
        return true;
    const double mean = opaque ? lightnessSum / opaque : 0;
    const double spread = opaque ? std::sqrt(std::max(0.0, lightnessSquares / opaque - mean * mean)) : 0;
    return spread < colouredSpread;
}

} // namespace mv
