// The files of the catalog folder: GSD files there stay read-only, and
// whoever replaces or deletes one makes it writable first.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Read-only for everyone; a path that is no file is left alone.
void SetCatalogFileReadOnly(const QString& path);
// Writable for its owner again; a path that is no file is left alone.
void SetCatalogFileWritable(const QString& path);
// Makes the file writable and deletes it.
void RemoveCatalogFile(const QString& path);
// Copies over an existing file without losing it when the copy fails: the
// copy goes to a temporary name first and is renamed over the target. False
// when the target was not replaced; no temporary file is left behind.
bool CopyReplacing(const QString& source, const QString& target);
// The GSD files of the catalog folder other than `exceptName` that the
// engine has installed and whose GSD property `propertyId` reads `value`
// (names and values compared with `cs`), by name. The engine's current GSD
// file changes.
QStringList OtherInstalledFilesWhere(const QString& folder, const QString& exceptName, int32_t propertyId,
                                     const QString& value, Qt::CaseSensitivity cs);
// The title of the boxes about a GSD file that could not be copied into the
// catalog folder ("CopyGSDFile failed").
// The name under which `folder` holds the GSD file `name`: `name` itself, or
// the installed file's where the two differ only in the case of their
// letters; `name` when the folder holds neither.
QString InstalledCatalogName(const QString& folder, const QString& name);

QString CopyGSDFileFailedTitle();
// The question whether a GSD file of the catalog folder is replaced by the
// chosen one of the same name.
int AskReplaceCatalogFile(const QString& name);
// Why the engine refused to deinstall a GSD file (rc is its negative
// answer); empty for the codes that are not told.
QString DeInstallRefusal(int32_t rc);
// Tells the user that reason in a box titled `title` (other codes show
// nothing): the command's own title, a removal's or an install's.
void ShowDeInstallRefused(const QString& name, int32_t rc, const QString& title);
// Where the GSD file at `source` (shown as `name`) has names that read as
// empty because a ";" inside their quotes ends the line, shows them with
// their lines and asks whether the file is installed all the same. True when
// there are none or the user answers Yes.
bool AcceptGsdCutNames(const QString& source, const QString& name);
