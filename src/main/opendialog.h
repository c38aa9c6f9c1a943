// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QString>

class QFileInfo;
class QFileSystemModel;
class QLineEdit;
class QListView;

// The open dialog, typed into as a Windows one: the file name field is a plain
// edit box, a typed folder opens in it, a typed pattern filters the list, and
// the default extension goes only to a name that no file has, in any case.
class TOpenDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit TOpenDialog(QWidget *parent = nullptr);

    // Runs the dialog, starting from the file chosen last; tells whether the
    // user chose a file.
    bool execute();
    // The full path of the file chosen last, held exactly and without "."
    // and ".." parts (pathresolve.h).
    QString chosenFile() const { return fileName; }

protected:
    void accept() override;

private:
    void showColumnsWhole();
    void listMatching(const QStringList &patterns);
    void listFilter(const QString &filter);
    void listPattern(const QFileInfo &typed);
    void openFolder(const QFileInfo &typed);
    QString typedWithoutDefaultSuffix();
    QString withDefaultSuffix(const QFileInfo &typed) const;
    bool isHeldExactly(const QString &chosen);

    // The dialog's own parts, each null where this Qt has none of its name.
    QLineEdit *nameEdit = nullptr;
    QListView *listView = nullptr;
    QFileSystemModel *model = nullptr;
    QString fileName;
};
