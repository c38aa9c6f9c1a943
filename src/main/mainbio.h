// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentloading.h"
#include "opendialog.h"
#include "taskprogress.h"

#include <QMainWindow>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class FileLook;
class FindBar;
class LongTaskGuard;
class TFileDrop;
class TFontDialog;
class QMdiSubWindow;
class StatusBarTexts;
class TfrmViewForm;
class UndoRedoState;
namespace Ui {
class frmMain;
}

// How the main window opens files.
struct OpeningOptions
{
    LoadOptions load;
    // How long loads and saves show their progress and let events run.
    ProgressTiming progress;
};

// The MDI frame: its menu's commands act on the active view window.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr, const OpeningOptions &options = {});
    ~TfrmMain() override;

    TOpenDialog *OpenDialog1() const { return openDialog; }
    TFontDialog *FontDialog1() const { return fontDialog; }

    // Opens each file in a view window of its own, in order, the last one
    // active; a file that cannot be opened shows its error and leaves its
    // window open and empty. Each path is held exactly (pathbytes.h), and a
    // crash copy of the file is asked about first (fileopening.h).
    void openFiles(const QStringList &paths);
    void mnuReplaceClick();
    bool FormCloseQuery();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The handlers of the menu's items and of the window's activation.
    void UpdateChildren();
    void LoadBio();
    void mnuSaveClick();
    void mnuSaveAllClick();
    void mnuCloseClick();
    void CloseForm();
    void ChangeFont();
    void mnuSelectAllClick();
    void CutText();
    void CopyText();
    void PasteText();
    void mnuUndoClick();
    void mnuRedoClick();
    void mnuFindClick();
    void mnuFindNextClick();
    void mnuFindPreviousClick();
    void mnuGoToClick();
    void mnuAboutClick();
    void Cascade1Click();
    void TileHorizontally1Click();
    void Previous1Click();
    void Next1Click();
    void ArrangeIcons1Click();

    using Handler = void (TfrmMain::*)();
    void runCommand(Handler handler);
    void connectCommands();
    void nameSeparators();
    void centreOnScreen();
    TfrmViewForm *addViewWindow();
    void followViews();
    TfrmViewForm *activeView() const;
    void onActiveView(void (TfrmViewForm::*operation)());
    QList<QMdiSubWindow *> mostRecentlyActiveFirst() const;

    std::unique_ptr<Ui::frmMain> ui;
    const LoadOptions loadOptions;
    TOpenDialog *openDialog;
    TFontDialog *fontDialog;
    StatusBarTexts *statusTexts;
    LongTaskGuard *tasks;
    FindBar *findBar;
    UndoRedoState *undoRedo;
    TFileDrop *fileDrop;
    FileLook *fileLook;
    bool shown = false;
};
