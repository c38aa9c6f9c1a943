#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class QProgressBar;
class QPushButton;
class QStatusBar;
class TfrmViewForm;

// Shows a load that takes longer than half a second on the status bar, in
// percent of the file read, with a button that cancels it, and keeps the
// program painted meanwhile. While it shows, input goes to that button
// only, and Escape cancels too: nothing else may act on the windows while
// one of them is loading.
class LoadProgressBar : public QObject
{
    Q_OBJECT

public:
    // Shows a load once it has run for `delay` milliseconds.
    LoadProgressBar(QStatusBar *bar, int delay);

    // Follows the load of a view window until the returned guard is gone.
    [[nodiscard]] std::shared_ptr<void> follow(TfrmViewForm *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void progressed(int percent);
    void show();
    void finish();
    bool isUserInput(QEvent *event) const;

    QProgressBar *progress;
    QPushButton *cancel;
    const int delay;
    QPointer<TfrmViewForm> loading;
    QElapsedTimer sinceStart;
    QElapsedTimer sincePainted;
    bool shown = false;
};
