#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>

// The mean lightness of an image's pixels, 0 (black) .. 255 (white): light glass against dark.
inline double meanLightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightness();
    return sum / std::max(1, image.width() * image.height());
}
