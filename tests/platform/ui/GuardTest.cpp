/*
 * Checks that Guard and Guarded turn whatever a callback throws into one report, and that nothing
 * escapes to the caller. The report goes to app_->OnException when a handler is set and to a modal
 * ExceptionBox when none is, while Abort() ends the callback without any report. Boxes block the
 * calling test, so a ModalDriver must hold its answer before the guarded call starts. The last two
 * tests cover the helpers themselves: the wait cursor's scope and the driver's own failure
 * reports.
 */
#include "platform/ui/app/Guard.h"
#include "../../support/ModalDriver.h"
#include "../../support/UiTest.h"
#include "platform/ui/controls/THourglass.h"
#include "platform/ui/dialogs/TMessageDialog.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest-spi.h>
#include <stdexcept>

namespace {

struct Failure {
    const char* name;
    std::function<void()> raise;
    const char* message; // what reaches the handler; null: nothing does
};

const Failure kFailures[] = {
    {"Exception", [] { throw Exception(QStringLiteral("ORA-00001: unique")); },
     "ORA-00001: unique"},
    {"EConvertError", [] { throw EConvertError(QStringLiteral("'12a' inválido")); },
     "'12a' inválido"},
    {"std", [] { throw std::runtime_error("disk full"); }, "disk full"},
    {"other", [] { throw 42; }, "Unknown exception"},
    {"abort", [] { Abort(); }, nullptr},
};

QString BoxText(QWidget* box) {
    // Labels with no text or a single character are passed over, so a box whose message is just
    // "x" would yield an empty string. Keep test messages longer than that.
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text().size() > 1) return label->text();
    return {};
}

} // namespace

class GuardTest : public UiTest {};

TEST_F(GuardTest, RoutesEveryFailureToTheInstalledHandler) {
    QObject sender;
    for (const Failure& f : kFailures) {
        SCOPED_TRACE(f.name);
        QStringList seen;
        QObject* seenSender = nullptr;
        // The handler takes an Exception, so foreign throws must arrive converted: the
        // runtime_error keeps its "disk full", while the int 42 has no text and becomes "Unknown
        // exception".
        app_->OnException = [&](QObject* s, const Exception& e) {
            seen << e.Message();
            seenSender = s;
        };
        // False means the callback did not finish, and that includes the silent abort, which a
        // caller can therefore still notice.
        EXPECT_FALSE(Guard(&sender, f.raise));
        if (f.message) {
            EXPECT_EQ(seen, QStringList{QString::fromUtf8(f.message)});
            EXPECT_EQ(seenSender, &sender);
        } else {
            EXPECT_TRUE(seen.isEmpty()); // the silent abort never reaches the handler
        }
    }
    EXPECT_TRUE(Guard(&sender, [] {}));
}

TEST_F(GuardTest, WithoutHandlerShowsTheDefaultBoxAndDropsTheAbort) {
    ModalDriver driver;
    QString shown;
    driver.Expect("ExceptionBox", [&](QWidget* box) {
        shown = BoxText(box);
        ModalDriver::Press(box, Qt::Key_Return);
    });
    Guard(nullptr, [] { throw Exception(QStringLiteral("tabela inexistente")); });
    Guard(nullptr, [] { Abort(); }); // no second box
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(shown, QStringLiteral("tabela inexistente"));
}

TEST_F(GuardTest, FailureInsideTheHandlerEndsInTheDefaultBox) {
    int calls = 0;
    app_->OnException = [&](QObject*, const Exception&) {
        ++calls;
        // This second failure must replace the first in the box and must not be routed back here,
        // which is why calls stays at 1.
        throw Exception(QStringLiteral("lookup failed"));
    };
    ModalDriver driver;
    QString shown;
    driver.Expect("ExceptionBox", [&](QWidget* box) {
        shown = BoxText(box);
        ModalDriver::Press(box, Qt::Key_Return);
    });
    Guard(nullptr, [] { throw Exception(QStringLiteral("original")); });
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shown, QStringLiteral("lookup failed"));

    // A handler that ends in the silent abort shows nothing.
    app_->OnException = [](QObject*, const Exception&) { Abort(); };
    // The driver above is still alive with its one expectation used up, so a box here would count
    // as unanswered.
    Guard(nullptr, [] { throw Exception(QStringLiteral("x")); });
}

TEST_F(GuardTest, GuardedConnectsToSignalsAndTimers) {
    QStringList seen;
    app_->OnException = [&](QObject*, const Exception& e) { seen << e.Message(); };
    QTimer timer;
    // With an interval of 0 a repeating timer would keep firing and could add more entries than
    // the single one compared below.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer,
                     Guarded(&timer, [] { throw Exception(QStringLiteral("from a timer")); }));
    timer.start(0);
    // The timeout is only delivered by the event loop, which this macro runs while it waits.
    QTRY_COMPARE(seen, QStringList{QStringLiteral("from a timer")});

    // A handler that takes fewer arguments than the signal carries.
    QObject emitter;
    // objectNameChanged carries a QString but the lambda takes nothing, so the wrapper has to stay
    // connectable with the argument dropped. The signal is delivered inside setObjectName, so no
    // waiting is needed.
    QObject::connect(&emitter, &QObject::objectNameChanged, &emitter,
                     Guarded(&emitter, [&] { throw std::runtime_error("renamed"); }));
    emitter.setObjectName(QStringLiteral("x"));
    EXPECT_EQ(seen.last(), QStringLiteral("renamed"));
}

TEST_F(GuardTest, HourglassIsRestoredOnEveryExit) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        THourglass wait;
        // A fatal check, because the next line dereferences the cursor.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw Exception(QStringLiteral("reopen failed"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each driver lives in its own block so that its destructor also runs while the macro is
// collecting failures. The macro wants exactly one non-fatal failure containing the given text.
TEST_F(GuardTest, ModalDriverFailsInsteadOfHangingOnAnUnansweredWindow) {
    // Nothing expected: the box is reported and closed after the timeout.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver driver(100);
            MessageDlg(QStringLiteral("?"), TMsgDlgType::mtConfirmation, TMsgDlgButtons());
        },
        "left unanswered");
    // Expected but never shown.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver driver(100);
            driver.Expect("F_Never", ModalDriver::ClickAction("B_OK"));
        },
        "no modal window F_Never");
}
