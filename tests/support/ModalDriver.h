#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

// Answers the modal windows a test opens (forms, message dialogs, the default error box):
// each expectation waits for the next modal window whose class name or objectName is the
// given one and then runs its action on it (click a button, press a key, check what it
// shows). Actions run outside the driver's own timer, so a window opened by an action is
// answered too. A modal window that nothing answers within the timeout fails the test
// and is hidden, so the test ends instead of hanging.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget* window)>;

    explicit ModalDriver(int timeoutMs = 5000);
    ~ModalDriver() override;

    ModalDriver& Expect(const QString& match, Action action);
    // Fails the test for each expectation never answered; true when all were.
    bool Done();
    // Class names of the windows answered, in order.
    QStringList Seen() const { return seen_; }

    // Clicks the button, speed button or menu item with that objectName (a real mouse
    // click for widgets: a disabled or hidden button ignores it).
    static void Click(QWidget* window, const QString& name);
    // Presses a key on the window's focused control (or the window).
    static void Press(QWidget* window, QKeyCombination key);
    static Action ClickAction(const QString& name);
    static Action PressAction(QKeyCombination key);

private:
    struct Expectation {
        QString match;
        Action action;
    };
    void Poll();

    std::deque<Expectation> queue_;
    QList<QPointer<QWidget>> busy_;
    QStringList seen_;
    QTimer timer_;
    int timeoutMs_;
    qint64 waitingSince_ = 0;
    QPointer<QWidget> waitingFor_;
    bool checked_ = false;
};

// Clicks the middle of a widget through its window, as a user would: a hidden or covered
// widget does not get the click, and a disabled one ignores it.
void ClickWidget(QWidget* widget);
