/*
 * Answers modal windows from a 10 ms timer while the code that opened them waits in their event
 * loop. Expectations are met strictly in order: Poll compares the active modal window with the
 * front of the queue and hands the matching action to the event loop. A window that stays
 * unmatched past the timeout fails the test and is hidden, so that the test can go on. Done fails
 * the test for expectations still queued, so it belongs after the last window; the destructor
 * calls it if the test did not.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

ModalDriver::ModalDriver(int timeoutMs) : timeoutMs_(timeoutMs) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
    timer_.start();
}

ModalDriver::~ModalDriver() {
    if (!checked_) Done();
}

ModalDriver& ModalDriver::Expect(const QString& match, Action action) {
    queue_.push_back({match, std::move(action)});
    return *this;
}

bool ModalDriver::Done() {
    checked_ = true;
    for (const Expectation& e : queue_)
        ADD_FAILURE() << "no modal window " << e.match.toStdString();
    const bool all = queue_.empty();
    queue_.clear();
    return all;
}

static bool Matches(QWidget* window, const QString& match) {
    return window->objectName() == match ||
           QString::fromLatin1(window->metaObject()->className()) == match ||
           window->inherits(match.toLatin1().constData());
}

void ModalDriver::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        waitingFor_ = nullptr;
        return;
    }
    // An action may run an event loop of its own, so Poll can come round while its window is still
    // up; without this the same window could use up the next expectation.
    for (const auto& busy : busy_)
        if (busy == modal) return; // its action is still running
    if (!queue_.empty() && Matches(modal, queue_.front().match)) {
        Expectation next = std::move(queue_.front());
        queue_.pop_front();
        seen_.append(QString::fromLatin1(modal->metaObject()->className()));
        waitingFor_ = nullptr;
        QPointer<QWidget> window(modal);
        busy_.append(window);
        // Queued so that Poll returns first: Qt does not fire a timer again from inside its own
        // slot, so an action opening a further modal window directly would stop the polling.
        QMetaObject::invokeMethod(
            this,
            [this, window, action = std::move(next.action)] {
                if (window && action) action(window);
                busy_.removeAll(window);
                busy_.removeAll(nullptr);
            },
            Qt::QueuedConnection);
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The timeout counts from the first poll that finds this window unmatched, and starts afresh
    // when another window takes its place.
    if (waitingFor_ != modal) {
        waitingFor_ = modal;
        waitingSince_ = now;
        return;
    }
    if (now - waitingSince_ < timeoutMs_) return;
    ADD_FAILURE() << "modal window " << modal->metaObject()->className() << " \""
                  << modal->objectName().toStdString() << "\" left unanswered"
                  << (queue_.empty() ? std::string()
                                     : " (expected " + queue_.front().match.toStdString() + ")");
    waitingFor_ = nullptr;
    modal->hide();
}

void ModalDriver::Click(QWidget* window, const QString& name) {
    QObject* target = window->findChild<QObject*>(name);
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        ClickWidget(button);
        return;
    }
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->trigger();
        return;
    }
    ADD_FAILURE() << "no button " << name.toStdString() << " on "
                  << window->objectName().toStdString();
}

void ModalDriver::Press(QWidget* window, QKeyCombination key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

ModalDriver::Action ModalDriver::ClickAction(const QString& name) {
    return [name](QWidget* window) { Click(window, name); };
}

ModalDriver::Action ModalDriver::PressAction(QKeyCombination key) {
    return [key](QWidget* window) { Press(window, key); };
}

void ClickWidget(QWidget* widget) {
    QWidget* window = widget->window();
    if (!window->windowHandle()) {
        QTest::mouseClick(widget, Qt::LeftButton);
        return;
    }
    // Clicking through the native window lets Qt find the widget at that point, so something
    // covering the button gets the click, as with a real mouse.
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}
