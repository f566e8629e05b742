// The texts of a project file that the engine cannot hold. The file is UTF-8
// and may hold any character; the engine keeps Latin-1 and reads a character
// beyond it as "?", which the next save writes. Before anything is saved the
// load notes name every text concerned, as the file holds it and as it reads
// now.
#pragma once

#include <QString>
#include <QStringList>

// One note per station name, designation, bus title, comment, module name or
// tag name of the file at `path` that holds a character beyond Latin-1 (as
// the engine decodes the file: a valid UTF-8 sequence beyond U+00FF, other
// than the engine's own marks of control characters). Empty when there is
// none or the file cannot be read. The file is only read through once unless
// it holds such a character at all.
QStringList TextsBeyondLatin1(const QString& path);
