#pragma once

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QMdiArea>
#include <QString>

#include <memory>

class QFileDialog;
class QFontDialog;
class QMdiSubWindow;
class QPushButton;
class TfrmViewForm;
namespace Ui {
class frmMain;
}

// The MDI frame: its menu's commands act on the active view window.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QFileDialog *OpenDialog1() const { return openDialog; }
    QFontDialog *FontDialog1() const { return fontDialog; }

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
    void mnuAboutClick();
    void Cascade1Click();
    void TileHorizontally1Click();
    void Previous1Click();
    void Next1Click();
    void ArrangeIcons1Click();
    bool FormCloseQuery();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectCommands();
    void nameSeparators();
    void centreOnScreen();
    void rebuildWindowList();
    TfrmViewForm *ActiveView() const;
    void onActiveView(void (TfrmViewForm::*operation)());
    QList<QMdiSubWindow *> openSubWindows(QMdiArea::WindowOrder order = QMdiArea::CreationOrder) const;
    QList<QMdiSubWindow *> mostRecentlyActiveFirst() const;
    bool isCloseViewShortcut(QEvent *event) const;
    void setUpFontDialog();
    void offerColor(const QColor &color);

    std::unique_ptr<Ui::frmMain> ui;
    QFileDialog *openDialog;
    QFontDialog *fontDialog;
    QPushButton *colorButton = nullptr;
    QString lastOpened;
    QFont chosenFont;
    QColor chosenColor;
    QColor pendingColor;
    QList<QAction *> windowListActions;
};
