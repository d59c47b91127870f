#include "TApplication.h"

#include "platform/base/Exception.h"
#include "platform/ui/forms/TForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QVector>

namespace {

TApplication* gInstance = nullptr;
quint64 gSerial = 0;
const char* const kSerialProperty = "_quira_serial";
// Key events the application object is delivering itself; their trips up the parent
// chain are not routed again.
QVector<QEvent*> gDelivering;

bool UnderForm(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent())
        if (o->inherits("TForm") || o == gInstance) return true;
    return false;
}

void Deliver(QObject* sender, const Exception& e) noexcept {
    TExceptionEvent handler = gInstance ? gInstance->OnException : TExceptionEvent();
    if (!handler) {
        TApplication::ShowException(e.Message());
        return;
    }
    // The handler itself may fail: that ends in the default box, never in the event loop.
    try {
        handler(sender, e);
    } catch (const EAbort&) {
    } catch (const Exception& failure) {
        TApplication::ShowException(failure.Message());
    } catch (const std::exception& failure) {
        TApplication::ShowException(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        TApplication::ShowException(QStringLiteral("Unknown exception"));
    }
}

} // namespace

TApplication::TApplication(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Application"));
    setAttribute(Qt::WA_DontShowOnScreen);
    if (gInstance) qWarning("TApplication: a second application object replaces the first");
    gInstance = this;
    qApp->installEventFilter(this);
}

TApplication::~TApplication() {
    // A host may destroy its Qt application before it unloads the module.
    if (QCoreApplication* qt = QCoreApplication::instance()) qt->removeEventFilter(this);
    // Owned forms run their destroy handlers while they are still whole.
    for (TForm* form : findChildren<TForm*>(Qt::FindDirectChildrenOnly))
        form->RunDestroy();
    OnException = nullptr;
    if (gInstance == this) gInstance = nullptr;
}

TApplication* TApplication::Instance() {
    return gInstance;
}

bool TApplication::HandleAllocated() const {
    return testAttribute(Qt::WA_WState_Created);
}

void TApplication::CreateHandle() {
    winId();
}

void TApplication::HandleException(QObject* sender) noexcept {
    try {
        try {
            throw;
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            Deliver(sender, e);
        } catch (const std::exception& e) {
            Deliver(sender, Exception(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            Deliver(sender, Exception(QStringLiteral("Unknown exception")));
        }
    } catch (...) {
        // Nothing leaves: not even a failure to build the message.
    }
}

void TApplication::ShowException(const QString& message) noexcept {
    try {
        QString title = gInstance ? gInstance->Title() : QString();
        if (title.isEmpty()) title = QApplication::applicationDisplayName();
        QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("ExceptionBox"));
        box.setTextFormat(Qt::PlainText);
        QPointer<QWidget> previous = QApplication::activeWindow();
        box.exec();
        if (previous && previous->isVisible()) previous->activateWindow();
    } catch (...) {
    }
}

quint64 TApplication::CreationSerial(const QObject* object) {
    return object ? object->property(kSerialProperty).toULongLong() : 0;
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child && UnderForm(watched) && !child->property(kSerialProperty).isValid())
            child->setProperty(kSerialProperty, ++gSerial);
        return false;
    }
    case QEvent::KeyPress: {
        if (!watched->isWidgetType() || gDelivering.contains(event)) return false;
        auto* target = static_cast<QWidget*>(watched);
        auto* form = qobject_cast<TForm*>(target->window());
        if (!form) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QPointer<QWidget> keep(target);
        std::unique_ptr<QKeyEvent> changed;
        QKeyEvent* pass = form->PreviewKey(target, key, changed);
        if (!pass) {
            key->accept();
            return true;
        }
        if (!keep) return true;
        // Deliver it ourselves so that its trip up to the parents is not routed again.
        gDelivering.append(pass);
        QCoreApplication::sendEvent(target, pass);
        gDelivering.removeOne(pass);
        // Accepted, or Qt would carry it on to the parents a second time.
        key->accept();
        return true;
    }
    default:
        return false;
    }
}
