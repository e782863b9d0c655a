// What the save commands make of a name chosen in the save dialog.
#pragma once

#include <QString>

// Everything before the last dot of the file-name part; the whole name when
// that part has no dot.
QString CutExtension(const QString& path);
// A result file always gets ".txt" in place of the extension typed.
QString ResultFileName(const QString& path);
