// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtTest>

// However loaded the machine, a window comes up, activates and takes the
// keyboard, a dialog opens and a menu pops up within this many
// milliseconds: a step that waits for one fails only when it never comes.
constexpr int windowStepTimeout = 20000;

// In a helper that tells whether it got what it waited for: fails the test,
// saying what did not come, and gives false. Its caller stops there with
// QVERIFY on what the helper gave.
#define FAIL_STEP(message) (QTest::qFail(message, __FILE__, __LINE__), false)

// For a helper that checks with QVERIFY or QCOMPARE, which return from the
// helper only: runs it, and ends the calling test function there once the
// test has failed.
#define RUN_STEP(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)
