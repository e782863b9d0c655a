/*
 * Picks the size of a sequence picture. It takes the image size from a seqinfo.ini beside, or one
 * folder above, a MOTChallenge GT file when one is readable. Otherwise it uses the far corner of
 * all GT and E boxes, no smaller than least and capped at orvoMaxFrameSide.
 */
#include "app/sequence_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "events/orvo_event_mot.h"
#include "platform/media/orvo_avi_bitmap.h"

QSize SeqinfoImageSize(const QString& path)
{
    if (!QFileInfo(path).isFile()) return {};
    const QSettings ini(path, QSettings::IniFormat);
    bool width_ok = false, height_ok = false;
    const int width = ini.value(QStringLiteral("Sequence/imWidth")).toInt(&width_ok);
    const int height = ini.value(QStringLiteral("Sequence/imHeight")).toInt(&height_ok);
    // Both values must be positive integers within the limit. Otherwise the empty size sends the
    // caller on to the next place.
    if (!width_ok || !height_ok || width <= 0 || height <= 0 || width > orvoMaxFrameSide ||
        height > orvoMaxFrameSide)
        return {};
    return {width, height};
}

QSize SequencePictureSize(const orvoEventsEval& context, const orvoSetFiles& gt_files, QSize least)
{
    for (const orvoSetFile& file : gt_files.files()) {
        if (!orvo_mot_is_mot_file(file.path)) continue;
        const QDir folder = QFileInfo(QString::fromStdString(file.path)).absoluteDir();
        for (const QString& ini : {folder.filePath(QStringLiteral("seqinfo.ini")),
                 folder.filePath(QStringLiteral("../seqinfo.ini"))}) {
            // cleanPath resolves the ".." before the file is checked.
            const QSize size = SeqinfoImageSize(QDir::cleanPath(ini));
            if (size.isValid()) return size;
        }
    }
    // Starting from least keeps that size as a floor: with least 640x480 and boxes reaching x=700,
    // the result is 700x480.
    int64_t right = least.width(), bottom = least.height();
    for (const orvoEventSet* set : {&context.gt, &context.e})
        for (const _orvoEvent& e : set->events) {
            right = std::max<int64_t>(right, std::max(e.x0, e.x1));
            bottom = std::max<int64_t>(bottom, std::max(e.y0, e.y1));
        }
    // A box far out (a broken file) must not ask for gigabytes.
    return {static_cast<int>(std::min<int64_t>(right, orvoMaxFrameSide)),
        static_cast<int>(std::min<int64_t>(bottom, orvoMaxFrameSide))};
}
