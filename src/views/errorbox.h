#pragma once

#include "fileaccess.h"
#include "viewmessages.h"

#include <QString>

#include <exception>

class QWidget;

// The program file's name without folder and extension, its first letter as
// stored and the rest in lower case.
QString TitleOfProgram(const QString &programPath);
QString ApplicationTitle();

// The error box: the message with a full stop, captioned with the
// application's title.
void ShowErrorBox(QWidget *parent, const QString &message);

// Runs a command or event handler at the boundary to Qt, so that no exception
// unwinds through Qt's frames: a failure is shown in the error box and the
// event loop goes on. Tells whether the command ran to its end.
template <typename Command>
bool RunReportingErrors(QWidget *parent, Command &&command) noexcept
{
    try {
        command();
        return true;
    } catch (const FileError &error) {
        ShowErrorBox(parent, error.message());
    } catch (const std::exception &error) {
        ShowErrorBox(parent, QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(parent, ViewMessages::unknownError());
    }
    return false;
}
