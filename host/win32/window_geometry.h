#pragma once

// A window rectangle in whole pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

// Logical origin and size to physical pixels at the monitor's scale factor
// (DPI / 96); each product is cut toward zero.
PixelRect ScaleToPhysical(int x, int y, int width, int height, double scaleFactor);
