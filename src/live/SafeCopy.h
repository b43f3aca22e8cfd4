#pragma once
// Copies and moves that never lose a picture: written under a temporary name, flushed to disk,
// checked for size and only then given their name, never over an existing file.

#include <QString>

namespace velmora {

// folder + "/" + name when no such file exists, else "stem (2).ext", "stem (3).ext", ...;
// empty when no free name is found.
QString FreeFileName(const QString& folder, const QString& name);

// Copies from to `to`, which must not exist yet. False, with a reason in *error (the system's own,
// "disk full" for a full disk), when anything fails; a partial copy is removed.
bool SafeCopyFile(const QString& from, const QString& to, QString* error);

// Moves from to `to`, which must not exist yet: a rename within one file system (nothing is
// copied, nothing can be half there), else SafeCopyFile and then the removal of from. A symbolic
// link is copied as the file it points to, and the link removed. True once `to` is complete, even
// when from could not be removed afterwards.
bool MoveFileSafely(const QString& from, const QString& to, QString* error);

// True when both files hold the same bytes; false, with a reason in *error, when they differ or
// cannot be read. Reads both files through, so it belongs off the UI thread for big pictures.
bool SameFileContents(const QString& a, const QString& b, QString* error = nullptr);

// The operator's words for an errno: "disk full" for a full disk or quota, else the system's text.
QString SystemReason(int code);

} // namespace velmora
