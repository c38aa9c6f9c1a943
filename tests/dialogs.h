// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "steps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Waits, inside the modal loop that the code under test is about to start,
// for its dialog of type Dialog and hands it to `answer`. A dialog that
// comes too late for the wait is rejected and fails the test, so that no
// test waits for ever in a modal loop that nothing answers. The wait ends
// with the test function or row that began it, or when its context is
// destroyed: a test that expects no dialog passes a context of its own.
template <typename Dialog>
void answerNextDialog(std::function<void(Dialog *)> answer, QObject *context = qApp)
{
    struct Poll
    {
        QDeadlineTimer deadline{windowStepTimeout};
        QByteArray test = testNow();
        std::function<void(Dialog *)> answer;
        QObject *context;

        static QByteArray testNow()
        {
            return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
        }
        void operator()(std::shared_ptr<Poll> self)
        {
            if (testNow() != test)
                return;
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                if (!deadline.hasExpired())
                    return answer(dialog);
                dialog->reject();
                static_cast<void>(FAIL_STEP(qPrintable(
                    QStringLiteral("a %1 came only after %2 s, and was rejected")
                        .arg(QLatin1String(Dialog::staticMetaObject.className()))
                        .arg(windowStepTimeout / 1000))));
                return;
            }
            QTimer::singleShot(deadline.hasExpired() ? 100 : 10, context, [self] { (*self)(self); });
        }
    };
    auto poll = std::make_shared<Poll>();
    poll->answer = std::move(answer);
    poll->context = context;
    QTimer::singleShot(0, context, [poll] { (*poll)(poll); });
}

// What a test saw of a message box it answered.
struct SeenBox
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

inline void answerNextMessageBox(SeenBox *seen, std::function<void(QMessageBox *)> answer, QObject *context = qApp)
{
    answerNextDialog<QMessageBox>(
        [seen, answer](QMessageBox *box) {
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                seen->buttons.append(button->text());
            answer(box);
        },
        context);
}

// While it lives, tells whether a message box came that should not have,
// and answers it with Escape.
class UnexpectedMessageBox : public QObject
{
public:
    UnexpectedMessageBox()
    {
        answerNextMessageBox(&seen, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, this);
    }
    bool shown() const { return seen.shown; }

private:
    SeenBox seen;
};

inline void pressKey(QWidget *dialog, Qt::Key key)
{
    QTest::keyClick(dialog, key);
}

inline void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button->click();
    box->reject();
}

// As answerNextDialog; a dialog that the answer leaves open is rejected after
// it, so that a failed check does not leave the test waiting in the dialog.
template <typename Dialog>
void answerNextDialogAndClose(std::function<void(Dialog *)> answer)
{
    answerNextDialog<Dialog>([answer](Dialog *dialog) {
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The window that has the keyboard. For a moment there is none, while the
// window manager moves the focus, as when a menu or a dialog has closed.
inline QWindow *keyboardWindow()
{
    static_cast<void>(
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() != nullptr; }, windowStepTimeout));
    return QGuiApplication::focusWindow();
}

// Types text as the keyboard does: to whatever takes the keys now, a popup
// before the focused widget.
[[nodiscard]] inline bool typeKeys(const QString &text)
{
    for (QChar character : text) {
        QWindow *window = keyboardWindow();
        if (!window)
            return FAIL_STEP("no window has the keyboard");
        QTest::keyClick(window, character.toLatin1());
    }
    return true;
}

[[nodiscard]] inline bool typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = keyboardWindow();
    if (!window)
        return FAIL_STEP("no window has the keyboard");
    QTest::keyClick(window, key, modifiers);
    return true;
}

// The popups on screen: menus, lists and completions.
inline QWidgetList visiblePopups()
{
    QWidgetList popups;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Popup)
            popups.append(widget);
    return popups;
}
