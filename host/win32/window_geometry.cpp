/*
 * Scales each value by the factor; e.g. 125 at 1.25 gives 156.
 */
#include "window_geometry.h"

PixelRect ScaleToPhysical(int x, int y, int width, int height, double scaleFactor)
{
    auto scale = [scaleFactor](int value) { return static_cast<int>(value * scaleFactor); };
    return {scale(x), scale(y), scale(width), scale(height)};
}
