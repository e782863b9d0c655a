#include "app/view_colours.h"

#include <QColor>
#include <cmath>

namespace ViewColours {

uint32_t TrackRgb(int32_t id)
{
    const double golden = 0.6180339887498949;
    const double hue = std::fmod(static_cast<double>(static_cast<uint32_t>(id)) * golden, 1.0);
    // Saturated but not glaring, dark enough to read on white and light
    // enough on a dark video.
    return QColor::fromHsvF(static_cast<float>(hue), 0.70f, 0.88f).rgb() & 0xFFFFFFu;
}

} // namespace ViewColours
