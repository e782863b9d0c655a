// Pictures of the views written to files: PNG, SVG (Qt's SVG module) or PDF,
// painted by the view's own drawing. A file is replaced only once the new
// picture is complete.
#pragma once

#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>

enum class TPictureFormat { Png, Svg, Pdf };

// The format that a file name's extension names (".png", ".svg", ".pdf", any
// case); `fallback` for any other.
TPictureFormat PictureFormatOf(const QString& path, TPictureFormat fallback);
// The extension of a format, with its dot.
QString PictureExtension(TPictureFormat format);

// The filter of a save dialog offering `formats`, in that order.
QString PictureFilter(std::initializer_list<TPictureFormat> formats);
// The format of a file chosen in such a dialog: its extension's, else the
// filter's (1-based `filter_index` into `formats`); a name without a known
// extension gets the format's.
TPictureFormat ChosenPictureFormat(
    QString* path, int filter_index, std::initializer_list<TPictureFormat> formats);

// Paints a picture of `size` (pixels; points in a PDF) on white with `paint`
// and writes it. False, with *why naming the file and the reason, when it
// cannot be written.
bool SavePicture(const QString& path, TPictureFormat format, QSize size,
    const std::function<void(QPainter&)>& paint, QString* why);
