#include "app/file_names.h"

QString CutExtension(const QString& path)
{
    const qsizetype name_start = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= name_start ? path.left(dot) : path;
}

QString ResultFileName(const QString& path)
{
    return CutExtension(path) + QStringLiteral(".txt");
}
