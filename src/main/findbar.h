// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editorsearch.h"

#include <QToolBar>

#include <functional>
#include <memory>
#include <optional>

class LongTaskGuard;
class MemoEditor;
class QStatusBar;
class TfrmViewForm;
namespace Ui {
class FindBarForm;
}

// The bar at the foot of the main window, above its status bar, that finds
// and replaces in the active view window. It stays open beside the text:
// Enter finds the next match, Escape closes it and leaves the match
// selected in the text. What it finds or fails to find is told in the
// status bar. A search that takes long shows its progress there and may be
// cancelled, as a long load may.
class FindBar : public QToolBar
{
    Q_OBJECT

public:
    FindBar(QStatusBar *statusBar, LongTaskGuard *tasks, std::function<TfrmViewForm *()> activeView,
            QWidget *parent = nullptr);
    ~FindBar() override;

    void showFind();
    void showReplace();
    // Repeat the last search from the caret, or ask for one.
    void findNext();
    void findPrevious();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(bool replacing);
    void close();
    void find(FindDirection direction);
    using Replacing = std::function<void(TfrmViewForm *, const TextSearch &, const Replacement &)>;
    void replaceIn(const Replacing &replacing);
    bool runSearch(TfrmViewForm *view, const QString &cancelled, const std::function<void(const SearchPercent &)> &work);
    void replace();
    void replaceAll();
    std::optional<TextSearch> searchIn(TfrmViewForm *view);
    void tellFound(FindOutcome outcome);
    void say(const QString &message);

    std::unique_ptr<Ui::FindBarForm> ui;
    QStatusBar *statusBar;
    LongTaskGuard *tasks;
    std::function<TfrmViewForm *()> activeView;
};
