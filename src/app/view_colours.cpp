#include "app/view_colours.h"

#include <cmath>

namespace ViewColours {

uint32_t TrackRgb(int32_t id)
{
    const double golden = 0.6180339887498949;
    const double hue = std::fmod(static_cast<double>(static_cast<uint32_t>(id)) * golden, 1.0) * 6.0;
    // Saturated but not glaring, dark enough to read on white and light
    // enough on a dark video.
    const double s = 0.70, v = 0.88;
    const int sector = static_cast<int>(hue) % 6;
    const double f = hue - std::floor(hue);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    const auto byte = [](double c) { return static_cast<uint32_t>(std::lround(c * 255.0)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace ViewColours
