#pragma once
// Project files: a copy of the settings file under a name the operator gives, kept in the Projects
// folder with the extension ".mpr". Opening one reads it with the settings reader.

#include "config/AppSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

inline constexpr const char* ProjectExtension = ".mpr";

// The part after the last dot becomes "mpr"; a name without a dot gets ".mpr": show.final -> show.mpr.
QString ProjectFileName(const QString& name);

enum class ProjectNameProblem { None, Empty, PathCharacters, Hidden };
// A name must stay a file name inside the Projects folder: no folder separators, something before
// its extension, and no leading dot (".." or ".party" would be a hidden file the open dialog never
// lists).
ProjectNameProblem CheckProjectName(const QString& name);

// Copies the settings file to target through a temporary file, so a full disk never leaves half a
// project. The target's folder is created when missing (one level only). False + message on failure.
bool CopyProjectFile(const QString& settingsFile, const QString& target, QString* error = nullptr);

struct ProjectFolder {
    QString key; // the settings key, e.g. "Picture path"
    QString path;
};

struct ProjectRead {
    enum class Outcome { Complete, Partial, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    // The file's settings; keys the file does not hold keep the values of `current`.
    AppSettings settings;
    QString error;                // Unreadable: why
    QStringList readSections;     // every key present
    QStringList partSections;     // some keys present
    QStringList missingSections;  // no key present
    QList<ProjectFolder> folders; // the working locations the file names
    // A last line without its line end, not applied: the file may have been cut inside it
    // ("Show booth=22" cut to "Show booth=2"). Empty when the file ends with a line end.
    QString cutLine;
};

class IniFile;
// True when ini holds at least one key that the settings writer writes for the window.
bool HoldsSettings(const IniFile& ini);

// An unreadable file (cannot be opened, too large, no setting in it) changes nothing. A file whose
// last line has no line end reads as Partial without that line.
ProjectRead ReadProjectFile(const QString& path, const AppSettings& current);

} // namespace velmora
