/*
 * Turns the framework's "description|patterns" file filters into entries and into the filter
 * string Qt's file dialogs read.
 */
#include "platform/ui/orvo_ui_services.h"

#include <QStringList>

QList<TFileFilterEntry> ParseFileFilter(const QString& filter)
{
    QList<TFileFilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Splitting an empty string yields one empty part, so the empty filter returns here with no
    // entries rather than one blank entry.
    if (filter.isEmpty()) return entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        TFileFilterEntry entry;
        entry.description = parts[i].trimmed();
        // An odd part count leaves a last description with no patterns, which gets "*"; patterns
        // made only of ";" get "*" too.
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*");
        for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            entry.patterns << p.trimmed();
        if (entry.patterns.isEmpty()) entry.patterns << QStringLiteral("*");
        entries << entry;
    }
    return entries;
}

QString QtFileFilter(const QString& filter)
{
    QStringList out;
    for (const TFileFilterEntry& entry : ParseFileFilter(filter)) {
        const QString patterns = entry.patterns.join(QLatin1Char(' '));
        // Qt reads the patterns from the parentheses; a description that
        // already shows them ("Text files (*.txt)") stays as it is.
        if (entry.description.contains(QLatin1Char('(')))
            out << entry.description;
        else
            out << QStringLiteral("%1 (%2)").arg(entry.description, patterns);
    }
    // "TXT|*.txt|XML|*.xml" becomes "TXT (*.txt);;XML (*.xml)".
    return out.join(QStringLiteral(";;"));
}
