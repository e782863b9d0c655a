/*
 * Path helpers built on string and file-existence checks.
 */
#include "app/file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CutExtension(const QString& path)
{
    // Only a dot after the last slash counts, so "a.b/c" is kept whole and "run.v2.txt" becomes
    // "run.v2".
    const qsizetype name_start = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= name_start ? path.left(dot) : path;
}

QString ResultFileName(const QString& path)
{
    return CutExtension(path) + QStringLiteral(".txt");
}

QString DataFileName(const QString& name)
{
    // An empty name, or one that exists as given, is returned unchanged.
    if (name.isEmpty() || QFileInfo::exists(name)) return name;
    const QString installed = QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvo-evaluator/") + name);
    return QFileInfo::exists(installed) ? installed : name;
}
