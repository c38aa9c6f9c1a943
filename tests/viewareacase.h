// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the suites of the view window share: a folder of the suite's own, and
// for each test an MDI area on the screen and active that holds the test's
// view windows, ended afterwards without the questions their unsaved text
// would ask. A suite's init and cleanup call the steps.

#include "steps.h"
#include "testfiles.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

class ViewAreaCase
{
protected:
    ViewAreaCase() = default;
    ViewAreaCase(const ViewAreaCase &) = delete;
    ViewAreaCase &operator=(const ViewAreaCase &) = delete;
    ~ViewAreaCase()
    {
        closeArea();
        removeTree(dir.path());
    }

    void openArea()
    {
        QVERIFY(dir.isValid());
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        QVERIFY(QTest::qWaitForWindowActive(area, windowStepTimeout));
    }

    void closeArea()
    {
        if (!area)
            return;
        for (TfrmViewForm *view : area->findChildren<TfrmViewForm *>())
            view->Memo1()->setModified(false);
        delete area;
        area = nullptr;
    }

    // A view window of its own in the area, which loads the file; what the
    // load raised is the test's to see in the window.
    TfrmViewForm *openView(const QString &path, const LoadOptions &options = {})
    {
        auto *view = new TfrmViewForm;
        area->addSubWindow(view)->show();
        errorOf([&] { view->LoadFile(path, options); });
        return view;
    }

    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        writeContent(path, content);
        return path;
    }

    QTemporaryDir dir;
    QMdiArea *area = nullptr;
};
