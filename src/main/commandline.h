#pragma once

#include <QDir>
#include <QStringList>

// The files named on the command line ("bioedit [FILE...]"), each as an
// absolute path against the working folder. --help and --version print their
// text and end the program, as does a wrong option, with its error.
QStringList FilesFromCommandLine(const QStringList &arguments, const QDir &workingFolder);
