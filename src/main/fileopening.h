// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentloading.h"
#include "sidefiles.h"

#include <QString>

#include <optional>

class QWidget;
class TfrmViewForm;

// Opening a file in a view window. A crash copy that an interrupted save
// left of the file is named, with its time, in a question before the window
// is shown; the user restores the old content from it into the window, as
// unsaved text, or keeps the file as it is, the default, which changes
// nothing on disk. The copy goes only when the user says so and the file is
// saved, or when its save is found complete (findCrashCopy).
class FileOpening
{
public:
    // Asks about the newest crash copy of the file at path, if it has one.
    FileOpening(QWidget *parent, const QString &path);

    // Loads the file, or the old content of its crash copy, as chosen.
    void loadInto(TfrmViewForm *view, const LoadOptions &options) const;

private:
    enum class Choice { KeepFile, Restore, RemoveCopy };

    QString path;
    std::optional<CrashCopy> copy;
    Choice choice = Choice::KeepFile;
};
