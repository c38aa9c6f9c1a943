// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of a keystroke at the end of a 100 MB record file in the main
// window, with the status bar following the caret and the escapes drawn
// apart, beside the same with either or both off.
#include "benchfiles.h"
#include "escapemarks.h"
#include "mainbio.h"
#include "statusbar.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QtTest>

#include <benchmark/benchmark.h>

namespace {

// Times single typed characters in a fully built main window, in four variants that differ only in
// two flags. main creates the application and the shared record file first, then the benchmark
// runner calls Keystroke once per variant. Each call builds its own window, opens the same file
// and does its setup outside the timed loop.
struct Files
{
    QTemporaryDir dir;
    // Initialized after dir, since writing the file needs the folder to exist.
    QString records = writeBenchFile(dir, QStringLiteral("bio.dat"), generatedRecordFile());
};

Files &files()
{
    static Files instance;
    return instance;
}

void Keystroke(benchmark::State &state, bool statusBar, bool escapes)
{
    TfrmMain window;
    window.resize(1000, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the main window is not shown");
    window.openFiles({files().records});
    // The cast is unchecked: it relies on openFiles having left a view window current.
    auto *view = static_cast<TfrmViewForm *>(window.findChild<QMdiArea *>()->currentSubWindow()->widget());
    QsciScintilla *editor = view->Memo1();
    if (!statusBar)
        window.findChild<StatusBarTexts *>()->showView(nullptr);
    if (!escapes)
        editor->findChild<EscapeMarks *>()->setShown(false);
    editor->setFocus();
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // Handles events still queued from opening and moving the caret, so the first timed key
    // doesn't pay for them.
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_X);
        // repaint() paints before it returns, where update() would only queue the painting outside
        // the measured key.
        editor->viewport()->repaint();
        window.statusBar()->repaint();
    }
    editor->setModified(false);
}

} // namespace

// The fixed count makes each variant type the same 100 characters.
BENCHMARK_CAPTURE(Keystroke, status_bar_and_escapes, true, true)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Keystroke, status_bar_only, true, false)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Keystroke, escapes_only, false, true)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Keystroke, neither, false, false)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The first files() call generates the data here, before any timing, and HOME is set before
    // the first TfrmMain is made.
    qputenv("HOME", QFile::encodeName(files().dir.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
