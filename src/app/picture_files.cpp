/*
 * Maps file names to picture formats and writes pictures through a QSaveFile. PictureFilter builds
 * a save dialog's filter, and ChosenPictureFormat settles the format and may append the extension.
 * SavePicture then paints through the caller's callback on white, into a PNG image, an SVG
 * generator or a one-page PDF. Until commit succeeds the target file is not replaced, so a failure
 * leaves any earlier file as it was.
 */
#include "app/picture_files.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgGenerator>

TPictureFormat PictureFormatOf(const QString& path, TPictureFormat fallback)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return TPictureFormat::Png;
    if (suffix == QLatin1String("svg")) return TPictureFormat::Svg;
    if (suffix == QLatin1String("pdf")) return TPictureFormat::Pdf;
    return fallback;
}

QString PictureExtension(TPictureFormat format)
{
    switch (format) {
    case TPictureFormat::Png:
        return QStringLiteral(".png");
    case TPictureFormat::Svg:
        return QStringLiteral(".svg");
    case TPictureFormat::Pdf:
        return QStringLiteral(".pdf");
    }
    // Reached only for a value outside the three enumerators, giving an empty extension.
    return {};
}

QString PictureFilter(std::initializer_list<TPictureFormat> formats)
{
    QStringList parts;
    for (TPictureFormat format : formats) {
        switch (format) {
        case TPictureFormat::Png:
            parts << QStringLiteral("PNG image|*.png");
            break;
        case TPictureFormat::Svg:
            parts << QStringLiteral("SVG drawing|*.svg");
            break;
        case TPictureFormat::Pdf:
            parts << QStringLiteral("PDF document|*.pdf");
            break;
        }
    }
    // Entries are description and pattern pairs joined by the same bar, so {Png, Pdf} gives "PNG
    // image|*.png|PDF document|*.pdf".
    return parts.join(QLatin1Char('|'));
}

TPictureFormat ChosenPictureFormat(
    QString* path, int filter_index, std::initializer_list<TPictureFormat> formats)
{
    // formats must not be empty. With {Png, Svg}, an index of 2 picks Svg, while 0 or 3 fall back
    // to Png.
    TPictureFormat fallback = *formats.begin();
    if (filter_index >= 1 && static_cast<size_t>(filter_index) <= formats.size())
        fallback = *(formats.begin() + (filter_index - 1));
    const QString suffix = QFileInfo(*path).suffix().toLower();
    const bool known =
        suffix == QLatin1String("png") || suffix == QLatin1String("svg") || suffix == QLatin1String("pdf");
    // "plot" with the SVG filter becomes "plot.svg". "plot.PDF" keeps its name and is a PDF
    // whatever filter was chosen.
    if (!known) *path += PictureExtension(fallback);
    return PictureFormatOf(*path, fallback);
}

bool SavePicture(const QString& path, TPictureFormat format, QSize size,
    const std::function<void(QPainter&)>& paint, QString* why)
{
    const auto fail = [&](const QString& reason) {
        *why = QStringLiteral("\"%1\": %2").arg(path, reason);
        return false;
    };
    // An empty size would give a null image or a zero-sized page, so it is refused before any file
    // is opened.
    if (size.isEmpty()) return fail(QStringLiteral("there is nothing to draw"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    const QRect area(QPoint(0, 0), size);
    switch (format) {
    case TPictureFormat::Png: {
        QImage image(size, QImage::Format_RGB32);
        // The image is null when its pixel buffer cannot be allocated.
        if (image.isNull()) return fail(QStringLiteral("the picture is too large"));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paint(painter);
        }
        if (!image.save(&file, "PNG")) return fail(file.errorString());
        break;
    }
    case TPictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(area);
        svg.setTitle(QFileInfo(path).completeBaseName());
        svg.setDescription(QStringLiteral("Orvo Tracking Evaluator 1.3"));
        QPainter painter;
        if (!painter.begin(&svg)) return fail(QStringLiteral("the drawing could not be started"));
        painter.fillRect(area, Qt::white);
        paint(painter);
        painter.end();
        break;
    }
    case TPictureFormat::Pdf: {
        QPdfWriter pdf(&file);
        // One unit a point, the page the picture's size.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QFileInfo(path).completeBaseName());
        pdf.setCreator(QStringLiteral("Orvo Tracking Evaluator 1.3"));
        QPainter painter;
        if (!painter.begin(&pdf)) return fail(QStringLiteral("the document could not be started"));
        painter.fillRect(area, Qt::white);
        paint(painter);
        painter.end();
        break;
    }
    }
    // Write errors show up on the device rather than on the painter, so they are checked before
    // commit.
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    if (!file.commit()) return fail(file.errorString());
    return true;
}
