// What the save commands make of a name chosen in the save dialog, and where
// the documents the program opens by name are.
#pragma once

#include <QString>

// Everything before the last dot of the file-name part; the whole name when
// that part has no dot.
QString CutExtension(const QString& path);
// A result file always gets ".txt" in place of the extension typed.
QString ResultFileName(const QString& path);
// A document opened by name (the help file, the history): the file in the
// working directory when it is there, else the one installed with the program
// (../share/orvo-evaluator/ beside its folder), else the name as given.
QString DataFileName(const QString& name);
