// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileopening.h"

#include "pathbytes.h"
#include "viewchld.h"
#include "viewmessages.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr QChar mayBreak(0x200B);
constexpr QChar mayNotBreak(0x2060);

// A path as the question shows it: a line that it does not fit in ends after
// a "/" of it, never inside a name; in the name of a crash copy in the cache
// folder, "%" stands for the "/" of the file's path. A zero-width space after
// each lets the line end there; a word joiner after each other mark that a
// line could end after, such as a hyphen, keeps it from ending there.
// Neither shows.
QString breakingAtSlashes(const QString &path)
{
    QString shown;
    shown.reserve(path.size() * 2);
    for (const QChar character : path) {
        shown += character;
        if (character == QLatin1Char('/') || character == QLatin1Char('%'))
            shown += mayBreak;
        else if (!character.isLetterOrNumber())
            shown += mayNotBreak;
    }
    return shown;
}

// What the user selects or copies of the question names the paths as they
// are: the marks that only tell where a line may end are taken out of what
// the program put there.
void takeBreakMarksOut(QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const bool ours = (mode == QClipboard::Clipboard && clipboard->ownsClipboard()) ||
                      (mode == QClipboard::Selection && clipboard->ownsSelection());
    const QString text = ours ? clipboard->text(mode) : QString();
    if (text.contains(mayBreak) || text.contains(mayNotBreak))
        clipboard->setText(QString(text).remove(mayBreak).remove(mayNotBreak), mode);
}

} // namespace

FileOpening::FileOpening(QWidget *parent, const QString &path) : path(path), copy(findCrashCopy(path))
{
    if (!copy)
        return;
    const QString time =
        QDateTime::fromMSecsSinceEpoch(copy->modifiedNs / 1000000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QMessageBox box(QMessageBox::Question, ViewMessages::confirm(),
                    QCoreApplication::translate("FileOpening",
                                                "A save of '%1' was interrupted. Its old content is in the crash "
                                                "copy\r\n'%2' of %3.\r\nDo you wish to restore it?")
                        .arg(breakingAtSlashes(displayPath(path)), breakingAtSlashes(displayPath(copy->path)), time),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QCoreApplication::translate("FileOpening",
        "Restore shows the old content as unsaved text; the file stays as it is until you save it. "
        "Keep File shows the file as it is and keeps the copy. Remove Copy shows the file as it is. "
        "After Restore and Remove Copy, the copy is removed once the file is saved."));
    QPushButton *restore =
        box.addButton(QCoreApplication::translate("FileOpening", "&Restore"), QMessageBox::AcceptRole);
    QPushButton *keep =
        box.addButton(QCoreApplication::translate("FileOpening", "&Keep File"), QMessageBox::RejectRole);
    QPushButton *remove =
        box.addButton(QCoreApplication::translate("FileOpening", "Re&move Copy"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &box, takeBreakMarksOut);
    box.exec();
    choice = box.clickedButton() == restore ? Choice::Restore
             : box.clickedButton() == remove ? Choice::RemoveCopy
                                             : Choice::KeepFile;
}

void FileOpening::loadInto(TfrmViewForm *view, const LoadOptions &options) const
{
    if (choice == Choice::Restore)
        return view->restoreFile(path, *copy, options);
    view->LoadFile(path, options);
    if (choice == Choice::RemoveCopy)
        view->removeWhenSaved(*copy);
}
