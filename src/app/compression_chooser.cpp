/*
 * Turns the AVI encoders into entries for the UI services' compression dialog and writes the
 * user's answer back into the compression options. The dialog starts from the options it is given:
 * the current handler is preselected, along with the quality, key-frame spacing and data rate. On
 * a confirmed answer, the handler and quality are replaced. Key frames and data rate are reset and
 * then set again only if they were asked for and given a positive value.
 */
#include "app/compression_chooser.h"

#include <QList>
#include <algorithm>
#include <cstdint>

#include "platform/ui/orvo_ui_services.h"

namespace {

// The data rate is asked in kilobytes of 1024 bytes per second.
constexpr int64_t kKilobyte = 1024;

// Builds the code's text from its four bytes, lowest byte first. A zero code gives an empty string
// rather than four NUL characters.
QString FourccText(uint32_t fourcc)
{
    if (fourcc == 0) return {};
    QString text;
    for (int shift = 0; shift < 32; shift += 8)
        text += QLatin1Char(static_cast<char>((fourcc >> shift) & 0xFF));
    return text;
}

} // namespace

bool TUiCompressionChooser::ChooseCompression(
    const std::vector<orvoAviEncoder>& encoders, unsigned choose, orvoAviCompressOptions* options)
{
    if (encoders.empty()) return false;
    QList<TVideoEncoderEntry> entries;
    TVideoCompressionChoice choice;
    for (const orvoAviEncoder& encoder : encoders) {
        // Preselects the encoder whose code matches the handler already in the options, as its
        // index among the entries.
        if (orvo_fourcc_same(encoder.fourcc, options->handler))
            choice.encoder = static_cast<int>(entries.size());
        entries.append(
            {FourccText(encoder.fourcc), QString::fromStdString(encoder.description), encoder.lossless});
    }
    choice.quality = static_cast<int>(std::min<uint32_t>(options->quality, 10000));
    if (options->flags & orvoAviCompressKeyFrames)
        choice.key_frame_every = static_cast<int>(std::min<uint32_t>(options->key_frame_every, INT32_MAX));
    if (options->flags & orvoAviCompressDataRate)
        choice.kilobytes_per_second = static_cast<int>(options->bytes_per_second / kKilobyte);

    const bool key_frames = (choose & orvoAviChooseKeyFrames) != 0;
    const bool data_rate = (choose & orvoAviChooseDataRate) != 0;
    if (!ui_.ChooseVideoCompression(entries, key_frames, data_rate, &choice)) return false;
    // An answer that names no listed encoder is treated like a cancel, and the options are left
    // untouched.
    if (choice.encoder < 0 || choice.encoder >= static_cast<int>(encoders.size())) return false;

    options->handler = encoders[static_cast<size_t>(choice.encoder)].fourcc;
    options->quality = static_cast<uint32_t>(std::clamp(choice.quality, 0, 10000));
    // Cleared first, so a setting the user turned off or set to 0 does not survive from the old
    // options.
    options->flags &= ~(orvoAviCompressKeyFrames | orvoAviCompressDataRate);
    options->key_frame_every = 0;
    options->bytes_per_second = 0;
    if (key_frames && choice.key_frame_every > 0) {
        options->key_frame_every = static_cast<uint32_t>(choice.key_frame_every);
        options->flags |= orvoAviCompressKeyFrames;
    }
    if (data_rate && choice.kilobytes_per_second > 0) {
        // Multiplied in 64 bits and capped at UINT32_MAX: 4194304 kilobytes would be 2^32 bytes,
        // one more than a uint32_t holds.
        options->bytes_per_second = static_cast<uint32_t>(
            std::min<int64_t>(int64_t{choice.kilobytes_per_second} * kKilobyte, UINT32_MAX));
        options->flags |= orvoAviCompressDataRate;
    }
    options->flags |= orvoAviCompressValid;
    return true;
}
