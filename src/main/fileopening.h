#pragma once

#include "fileaccess.h"
#include "loading.h"

#include <QString>

#include <exception>
#include <optional>

class LoadProgressBar;
class QWidget;
class TfrmViewForm;

// Opening a file in a view window. A crash copy that an interrupted save
// left of the file is named, with its time, in a question before the window
// is shown; the user restores the old content from it into the window, as
// unsaved text, or keeps the file as it is. The copy goes only when the user
// says so and the file is saved.
class FileOpening
{
public:
    // Asks about the newest crash copy of the file at path, if it has one.
    FileOpening(QWidget *parent, const QString &path);

    // Loads the file, or the old content of its crash copy, as chosen, its
    // progress shown; gives the failure, to be reported once the progress,
    // which takes all input while it shows, is gone.
    std::exception_ptr LoadInto(TfrmViewForm *view, const LoadOptions &options, LoadProgressBar &progress) const noexcept;

private:
    enum class Choice { KeepFile, Restore, RemoveCopy };

    QString path;
    std::optional<CrashCopy> copy;
    Choice choice = Choice::KeepFile;
};
