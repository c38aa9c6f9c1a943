// SPDX-License-Identifier: GPL-3.0-or-later
#include "findbar.h"
#include "ui_findbar.h"

#include "counts.h"
#include "editorcharacters.h"
#include "errorbox.h"
#include "longtaskguard.h"
#include "memo.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QStatusBar>

#include <climits>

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
    return textOfBytes(editor, bytes);
}

QString notFound()
{
    return FindBar::tr("Not found");
}

// A text with a count: its English plural, marked for the catalogues, and
// its English singular, which no catalogue holds.
struct CountText
{
    const char *plural;
    const char *singular;
};

constexpr CountText replacedAll{QT_TRANSLATE_N_NOOP("FindBar", "Replaced %1 matches"), "Replaced %1 match"};
constexpr CountText replacedInSelection{QT_TRANSLATE_N_NOOP("FindBar", "Replaced %1 matches in the selection"),
                                        "Replaced %1 match in the selection"};

// In the form that the count takes in the language of the texts. Where no
// catalogue translates the text, tr() gives back the English plural.
QString counted(const CountText &text, qint64 count)
{
    const QString translated = FindBar::tr(text.plural, nullptr, int(std::min<qint64>(count, INT_MAX)));
    const bool english = translated == QLatin1String(text.plural);
    return (count == 1 && english ? QString::fromLatin1(text.singular) : translated).arg(shownCount(count));
}

} // namespace

FindBar::FindBar(QStatusBar *statusBar, LongTaskGuard *tasks, std::function<TfrmViewForm *()> activeView,
                 QWidget *parent)
    : QToolBar(parent), ui(std::make_unique<Ui::FindBarForm>()), statusBar(statusBar), tasks(tasks),
      activeView(std::move(activeView))
{
    setObjectName(QStringLiteral("findBar"));
    setWindowTitle(tr("Find"));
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
        return [this, command] { runReportingErrors(window(), [&] { (this->*command)(); }); };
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
    TextSearch search(ui->findText->text(), options, view->format(), encodingOf(view->Memo1()));
    if (!search.error().isEmpty()) {
        say(tr("Invalid regular expression: %1").arg(search.error()));
        return std::nullopt;
    }
    return search;
}

void FindBar::find(FindDirection direction)
{
    TfrmViewForm *view = activeView();
    if (!view)
        return;
    const std::optional<TextSearch> search = searchIn(view);
    if (!search)
        return;
    FindOutcome outcome = FindOutcome::NotFound;
    if (runSearch(view, tr("Find cancelled"), [&](const SearchPercent &progress) {
            outcome = findInEditor(view->Memo1(), *search, direction, progress);
        }))
        tellFound(outcome);
}

// Runs a search in the view's text as a long task, which shows its progress
// once it takes long and may then be cancelled. Tells whether it ran to its
// end; if not, says why.
bool FindBar::runSearch(TfrmViewForm *view, const QString &cancelled,
                        const std::function<void(const SearchPercent &)> &work)
{
    try {
        if (tasks->runCancellable(view, work))
            return true;
        say(cancelled);
    } catch (const ExpressionTooComplex &) {
        say(tr("The expression is too complex for this text"));
    }
    return false;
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
    const Replacement replacement(ui->replaceText->text(), search->isRegularExpression(), view->format(),
                                  encodingOf(view->Memo1()));
    if (replacement.error().isEmpty())
        replacing(view, *search, replacement);
    else
        say(replacement.error());
}

// Replaces the match that is selected, then finds the next one; with no
// match selected, finds one first.
void FindBar::replace()
{
    replaceIn([this](TfrmViewForm *view, const TextSearch &search, const Replacement &replacement) {
        FindOutcome outcome = FindOutcome::NotFound;
        if (runSearch(view, tr("Find cancelled"), [&](const SearchPercent &progress) {
                replaceSelectedMatch(view->Memo1(), search, replacement);
                outcome = findInEditor(view->Memo1(), search, FindDirection::Forward, progress);
            }))
            tellFound(outcome);
    });
}

// Nothing is replaced until every match is found: a Replace All that is
// cancelled or that the expression engine gives up on leaves the text as
// it was. One that finds no memory changes nothing and says so once the
// long task is over: while it runs, a box would not be answered.
void FindBar::replaceAll()
{
    replaceIn([this](TfrmViewForm *view, const TextSearch &search, const Replacement &replacement) {
        ReplacedMatches replaced;
        bool ranToItsEnd = true;
        if (!runSearch(view, tr("Replace All cancelled"), [&](const SearchPercent &progress) {
                auto *memo = qobject_cast<MemoEditor *>(view->Memo1());
                ranToItsEnd = memo->runEdit(
                    [&] { replaced = replaceAllInEditor(memo, search, replacement, progress); });
            }))
            return;
        if (!ranToItsEnd) {
            // The editor's own refusal, in its words.
            showErrorBox(window(), QCoreApplication::translate("EditMemory", "Not enough memory to change the text"));
            return;
        }
        if (replaced.count == 0)
            say(replaced.inSelection ? tr("Not found in the selection") : notFound());
        else
            say(counted(replaced.inSelection ? replacedInSelection : replacedAll, replaced.count));
    });
}

void FindBar::tellFound(FindOutcome outcome)
{
    if (outcome == FindOutcome::FoundAfterWrapping)
        say(tr("Search wrapped"));
    else if (outcome == FindOutcome::NotFound)
        say(notFound());
    else
        statusBar->clearMessage();
}

void FindBar::say(const QString &message)
{
    statusBar->showMessage(message, messageTime);
}
