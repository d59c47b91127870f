#pragma once

#include "platform/base/Exception.h"
#include "platform/ui/app/UiTypes.h"

#include <QWidget>
#include <exception>

// The module's application object, named "Application". It is a hidden widget so that the
// module's top-level windows can be its Qt children: they are destroyed with it. It holds
// the application-wide exception handler and routes keys to forms (menu shortcuts, key
// preview). One exists at a time.
class TApplication : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    explicit TApplication(QWidget* parent = nullptr);
    ~TApplication() override;

    static TApplication* Instance();

    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // The application-wide exception handler; empty shows the default error box.
    TExceptionEvent OnException;

    // The hidden application window: this object, given a native window on demand.
    bool HandleAllocated() const;
    void CreateHandle();

    // Hands the exception in flight (call inside a catch block) to the installed handler;
    // drops the silent abort. Nothing leaves this function.
    static void HandleException(QObject* sender) noexcept;
    // The default error box: a plain modal box with the message.
    static void ShowException(const QString& message) noexcept;

    // Creation order of an object under a form (0 when it was not seen being created).
    static quint64 CreationSerial(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString title_;
};

// The current application object, or null.
inline TApplication* Application() {
    return TApplication::Instance();
}
