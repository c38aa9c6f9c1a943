#include "findbar.h"
#include "ui_findbar.h"

#include "counts.h"
#include "errorbox.h"
#include "memo.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QStatusBar>

namespace {

// How long a message stays in the status bar, in milliseconds.
constexpr int messageTime = 5000;
// A selection this short, on one line, is what Find starts with.
constexpr qsizetype longestOffered = 200;

QString selectedText(QsciScintilla *editor)
{
    const long anchor = editor->SendScintilla(Sci::SCI_GETANCHOR);
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const QByteArray bytes = textRange(editor, std::min(anchor, caret), std::max(anchor, caret));
    if (bytes.isEmpty() || bytes.size() > longestOffered || bytes.contains('\r') || bytes.contains('\n'))
        return {};
    return EncodingOf(editor) == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

} // namespace

FindBar::FindBar(QStatusBar *statusBar, std::function<TfrmViewForm *()> activeView, QWidget *parent)
    : QToolBar(parent), ui(std::make_unique<Ui::FindBarForm>()), statusBar(statusBar),
      activeView(std::move(activeView))
{
    setObjectName(QStringLiteral("findBar"));
    setWindowTitle(QStringLiteral("Find"));
    setMovable(false);
    setFloatable(false);
    // The main window offers no menu of its bars.
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setVisible(false);
    auto *form = new QWidget(this);
    ui->setupUi(form);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(form);
    const auto run = [this](void (FindBar::*command)()) {
        return [this, command] { RunReportingErrors(window(), [&] { (this->*command)(); }); };
    };
    connect(ui->findText, &QLineEdit::returnPressed, this, run(&FindBar::findNext));
    connect(ui->findNextButton, &QPushButton::clicked, this, run(&FindBar::findNext));
    connect(ui->findPreviousButton, &QPushButton::clicked, this, run(&FindBar::findPrevious));
    connect(ui->replaceText, &QLineEdit::returnPressed, this, run(&FindBar::replace));
    connect(ui->replaceButton, &QPushButton::clicked, this, run(&FindBar::replace));
    connect(ui->replaceAllButton, &QPushButton::clicked, this, run(&FindBar::replaceAll));
    connect(ui->closeButton, &QToolButton::clicked, this, &FindBar::close);
    hide();
}

FindBar::~FindBar() = default;

void FindBar::showFind()
{
    open(false);
}

void FindBar::showReplace()
{
    open(true);
}

void FindBar::findNext()
{
    if (ui->findText->text().isEmpty())
        showFind();
    else
        find(FindDirection::Forward);
}

void FindBar::findPrevious()
{
    if (ui->findText->text().isEmpty())
        showFind();
    else
        find(FindDirection::Backward);
}

// A short selection on one line is what the user means to find.
void FindBar::open(bool replacing)
{
    TfrmViewForm *view = activeView();
    if (!view)
        return;
    if (const QString selected = selectedText(view->Memo1()); !selected.isEmpty())
        ui->findText->setText(selected);
    for (QWidget *part : {static_cast<QWidget *>(ui->replaceLabel), static_cast<QWidget *>(ui->replaceText),
                          static_cast<QWidget *>(ui->replaceButton), static_cast<QWidget *>(ui->replaceAllButton)})
        part->setVisible(replacing);
    show();
    ui->findText->setFocus();
    ui->findText->selectAll();
}

// The focus goes back to the text before the bar goes, so that it goes
// nowhere else.
void FindBar::close()
{
    if (TfrmViewForm *view = activeView())
        view->Memo1()->setFocus();
    hide();
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QToolBar::keyPressEvent(event);
}

std::optional<TextSearch> FindBar::searchIn(TfrmViewForm *view)
{
    SearchOptions options;
    options.matchCase = ui->matchCase->isChecked();
    options.wholeWord = ui->wholeWord->isChecked();
    options.regularExpression = ui->regularExpression->isChecked();
    TextSearch search(ui->findText->text(), options, view->Format(), EncodingOf(view->Memo1()));
    if (!search.error().isEmpty()) {
        say(QStringLiteral("Invalid regular expression: %1").arg(search.error()));
        return std::nullopt;
    }
    return search;
}

void FindBar::find(FindDirection direction)
{
    TfrmViewForm *view = activeView();
    if (!view)
        return;
    if (const std::optional<TextSearch> search = searchIn(view))
        tellFound(FindInEditor(view->Memo1(), *search, direction));
}

// Runs `replacing` in the active view once the search and the replacement
// are sound; what is wrong with either is told instead.
void FindBar::replaceIn(const Replacing &replacing)
{
    TfrmViewForm *view = activeView();
    if (!view)
        return;
    const std::optional<TextSearch> search = searchIn(view);
    if (!search)
        return;
    const Replacement replacement(ui->replaceText->text(), search->isRegularExpression(), view->Format(),
                                  EncodingOf(view->Memo1()));
    if (replacement.error().isEmpty())
        replacing(qobject_cast<MemoEditor *>(view->Memo1()), *search, replacement);
    else
        say(replacement.error());
}

// Replaces the match that is selected, then finds the next one; with no
// match selected, finds one first.
void FindBar::replace()
{
    replaceIn([this](MemoEditor *editor, const TextSearch &search, const Replacement &replacement) {
        ReplaceSelectedMatch(editor, search, replacement);
        tellFound(FindInEditor(editor, search, FindDirection::Forward));
    });
}

// One that finds no memory changes nothing and says so.
void FindBar::replaceAll()
{
    replaceIn([this](MemoEditor *editor, const TextSearch &search, const Replacement &replacement) {
        qsizetype replaced = 0;
        if (!editor->runEdit([&] { replaced = ReplaceAllInEditor(editor, search, replacement); }))
            return;
        if (replaced == 0)
            say(QStringLiteral("Not found"));
        else
            say(QStringLiteral("Replaced %1 %2")
                    .arg(EnglishCount(replaced), replaced == 1 ? QStringLiteral("match") : QStringLiteral("matches")));
    });
}

void FindBar::tellFound(FindOutcome outcome)
{
    if (outcome == FindOutcome::FoundAfterWrapping)
        say(QStringLiteral("Search wrapped"));
    else if (outcome == FindOutcome::NotFound)
        say(QStringLiteral("Not found"));
    else
        statusBar->clearMessage();
}

void FindBar::say(const QString &message)
{
    statusBar->showMessage(message, messageTime);
}
