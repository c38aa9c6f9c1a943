#pragma once

#include <QByteArrayList>
#include <QWidget>

#include <memory>

class QsciScintilla;
namespace Ui {
class frmViewForm;
}

// The window of one open file, shown as an MDI child. Files named "bio.dat"
// are edited as record files, every other file as plain text with CR LF line
// breaks. Loading and saving throw FileError; the caller reports it.
class TfrmViewForm : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmViewForm(QWidget *parent = nullptr);
    ~TfrmViewForm() override;

    // Whether the name part of path, after its last "/", "\" or ":", is
    // "bio.dat" in any letter case.
    static bool IsRecordFile(const QString &path);

    QString FileName() const { return fileName; }
    QsciScintilla *Memo1() const;

    void LoadFile(const QString &path);
    void SaveFile();

    // The editor's lines, a last empty row after a final line break not
    // counted. They point into the editor's text and are valid until it changes.
    QByteArrayList Lines() const;

    void SelectAll();
    void Cut();
    void Copy();
    void Paste();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormClose();
    void BringToFront();
    bool AskToSave();
    void LoadRecords();
    void LoadPlainText();
    QByteArrayView Text() const;
    void ApplyFontToEditor();

    std::unique_ptr<Ui::frmViewForm> ui;
    QString fileName;
};
