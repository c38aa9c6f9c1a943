// SPDX-License-Identifier: GPL-3.0-or-later
#include "opendialog.h"

#include "errorbox.h"
#include "fileerror.h"
#include "mainlog.h"
#include "pathbytes.h"
#include "pathresolve.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace {

// The biography's folder, or the home folder while there is none.
QString startFolder()
{
#ifdef Q_OS_WIN
    const QDir valdrenn(QStringLiteral("c:\\valdrenn"));
#else
    const QDir valdrenn(QDir::home().filePath(QStringLiteral("valdrenn")));
#endif
    return valdrenn.exists() ? valdrenn.path() : QDir::homePath();
}

bool isPattern(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The patterns in a filter's parentheses: "Bio Files ( bio.dat )" has "bio.dat".
QStringList patternsOf(const QString &filter)
{
    const QString inParentheses = filter.section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
    return inParentheses.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// What patterns written for a DOS-style system mean there: "*.*" is every
// file, and "notes.*" takes in "notes" too.
QStringList dosPatterns(const QStringList &patterns)
{
    QStringList meant;
    for (const QString &pattern : patterns) {
        meant.append(pattern);
        if (pattern.endsWith(QLatin1String(".*")))
            meant.append(pattern.chopped(2));
    }
    return meant;
}

// A part of the dialog by the name the toolkit gives it: a detail of how this
// Qt builds its dialog, not of its interface. Where a version builds it
// otherwise, the dialog does without what the part was wanted for, as the
// toolkit's own dialog, and says so.
template <typename Part>
Part *dialogPart(const QFileDialog *dialog, const char *name, const char *without)
{
    Part *part = dialog->findChild<Part *>(QLatin1String(name));
    if (!part)
        qCWarning(mainLog, "QFileDialog has no %s named \"%s\" in this Qt: %s", Part::staticMetaObject.className(), name,
                  without);
    return part;
}

} // namespace

TOpenDialog::TOpenDialog(QWidget *parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("OpenDialog1"));
    setWindowTitle(tr("Load Bio.dat file"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({tr("Bio Files ( bio.dat )"), tr("All Files (*.*)")});
    setDefaultSuffix(QStringLiteral("DAT"));
    setDirectory(startFolder());

    nameEdit = dialogPart<QLineEdit>(this, "fileNameEdit", "a typed name is taken as the toolkit takes it");
    listView = dialogPart<QListView>(this, "listView", "rows selected while typing a name are kept");
    model = dialogPart<QFileSystemModel>(this, "qt_filesystem_model", "the filters' patterns are read as the toolkit "
                                                                       "reads them");

    // The completer's list would pop up over the dialog, and once the folder
    // of a typed path has loaded, again after the dialog has closed, taking
    // every key from the window behind it.
    if (nameEdit)
        nameEdit->setCompleter(nullptr);

    showColumnsWhole();

    // The dialog lists a folder through this model. It sets each chosen
    // filter's patterns on it as this system reads them; they are set again
    // here as they are meant.
    listFilter(selectedNameFilter());
    connect(this, &QFileDialog::filterSelected, this, &TOpenDialog::listFilter);
    connect(this, &QFileDialog::fileSelected, this,
            [this](const QString &file) { fileName = resolvedPath(exactPathOfListed(file).value_or(file)); });
}

// Each column of the list is as wide as what it shows, and the dialog as
// wide as they are beside a name of some length, as far as the screen has
// room for it.
void TOpenDialog::showColumnsWhole()
{
    if (auto *details = dialogPart<QTreeView>(this, "treeView", "the columns keep the toolkit's widths")) {
        QHeaderView *header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const int character = fontMetrics().averageCharWidth();
    const QSize wanted(character * 130, fontMetrics().height() * 30);
    const QSize room = screen()->availableGeometry().size() * 9 / 10;
    resize(size().expandedTo(wanted).boundedTo(room));
    // The places beside the list show names of some length too.
    if (auto *places = dialogPart<QSplitter>(this, "splitter", "the places keep the toolkit's width")) {
        const int placesWidth = character * 24;
        places->setSizes({placesWidth, std::max(width() - placesWidth, placesWidth)});
    }
}

// Until a file is chosen each run starts in the start folder, which may have
// come into being since the last.
bool TOpenDialog::execute()
{
    if (fileName.isEmpty())
        setDirectory(startFolder());
    else
        selectFile(fileName);
    listFilter(selectedNameFilter());
    return exec() == QDialog::Accepted;
}

void TOpenDialog::accept()
{
    // A typed name decides, not the rows that typing it selected on the way,
    // such as the folder of a typed path.
    if (!nameEdit) {
        if (isHeldExactly(selectedFiles().value(0)))
            QFileDialog::accept();
        return;
    }
    if (!nameEdit->text().isEmpty() && listView)
        listView->selectionModel()->clear();
    const QFileInfo typed(typedWithoutDefaultSuffix());
    if (typed.isDir())
        return openFolder(typed);
    if (!typed.exists() && isPattern(typed.fileName()))
        return listPattern(typed);
    const QString extension = defaultSuffix();
    const QString existing = typed.isFile() ? typed.filePath() : withDefaultSuffix(typed);
    if (!existing.isEmpty()) {
        nameEdit->setText(existing);
        setDefaultSuffix(QString());
    }
    if (isHeldExactly(selectedFiles().value(0)))
        QFileDialog::accept();
    setDefaultSuffix(extension);
}

// A typed folder opens in the dialog, ready for a name in it.
void TOpenDialog::openFolder(const QFileInfo &typed)
{
    setDirectory(typed.absoluteFilePath());
    nameEdit->clear();
}

// The file that a name without an extension means: the one that has the
// name with the default extension in any letter case, as on the file system
// the dialog comes from, so that "bio" is bio.dat; the extension as given
// first. None when no file has it.
QString TOpenDialog::withDefaultSuffix(const QFileInfo &typed) const
{
    if (typed.fileName().contains(QLatin1Char('.')) || !typed.dir().exists())
        return QString();
    const QString wanted = typed.fileName() + QLatin1Char('.') + defaultSuffix();
    QStringList matching;
    for (const QString &name : typed.dir().entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0 && name.startsWith(typed.fileName()))
            matching.append(name);
    if (matching.isEmpty())
        return QString();
    const QString chosen = matching.contains(wanted) ? wanted : matching.constFirst();
    return typed.dir().filePath(chosen);
}

// The dialog lists names as text, each byte that is not UTF-8 as U+FFFD: a
// name that shows one may stand for another file than the one it spells,
// which is never opened, made or written in its place.
bool TOpenDialog::isHeldExactly(const QString &chosen)
{
    if (exactPathOfListed(chosen))
        return true;
    const FileError refusal = openError(chosen, tr("the dialog cannot tell its name from one that is not UTF-8"));
    showErrorBox(this, tr("%1: %2").arg(refusal.message(), refusal.reason()));
    return false;
}

// The path the dialog makes of the typed name, before it adds the default
// extension.
QString TOpenDialog::typedWithoutDefaultSuffix()
{
    const QString extension = defaultSuffix();
    setDefaultSuffix(QString());
    const QString typed = selectedFiles().value(0);
    setDefaultSuffix(extension);
    return typed;
}

void TOpenDialog::listMatching(const QStringList &patterns)
{
    if (model)
        model->setNameFilters(dosPatterns(patterns));
}

void TOpenDialog::listFilter(const QString &filter)
{
    listMatching(patternsOf(filter));
}

// A typed pattern, perhaps after a folder, lists the matching files of that
// folder and leaves the dialog open, with the pattern ready to be typed over.
void TOpenDialog::listPattern(const QFileInfo &typed)
{
    if (!typed.dir().exists())
        return;
    setDirectory(typed.absolutePath());
    listMatching(typed.fileName().split(QLatin1Char(';'), Qt::SkipEmptyParts));
    nameEdit->setText(typed.fileName());
    nameEdit->selectAll();
}
