#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

// What a test saw of a message box it answered.
struct SeenBox
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *activeWindowBehind = nullptr;
};

// Waits, inside the modal loop that the code under test is about to start,
// for its message box, notes what it shows and answers it with `answer`.
inline void answerNextMessageBox(SeenBox *seen, std::function<void(QMessageBox *)> answer)
{
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (!deadline->hasExpired())
                QTimer::singleShot(10, *poll);
            return;
        }
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        answer(box);
    };
    QTimer::singleShot(0, *poll);
}

inline void pressKey(QMessageBox *box, Qt::Key key)
{
    QTest::keyClick(box, key);
}

inline void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button->click();
    box->reject();
}
