/*
 * Holds a form's texts in three languages and writes those of the current one into its components.
 * The Add methods only fill tables; a component shows its text once Apply runs, which SetLanguage
 * does for each language it accepts, usually on the dispatcher's signal. Apply finds each
 * component by name, picks the text and offers it to the registered appliers, then to the built-in
 * one. The list of appliers is shared by all translation objects.
 */
#include "TTranslation.h"

#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/forms/Components.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace {

// The list is built on first use, so an applier can be registered even while static objects are
// still being set up.
QList<TTranslation::TTextApplier>& Appliers() {
    static QList<TTranslation::TTextApplier> appliers;
    return appliers;
}

bool ApplyBuiltIn(QObject* component, const QString& property, const QString& text) {
    const QByteArray name = property.toLatin1();
    // A declared Qt property of that name comes first and its result is final; "Caption" and
    // "Hint" are mapped by hand only for classes without one.
    if (component->metaObject()->indexOfProperty(name.constData()) >= 0)
        return component->setProperty(name.constData(), text);
    auto* widget = qobject_cast<QWidget*>(component);
    auto* action = qobject_cast<QAction*>(component);
    if (property == QLatin1String("Caption")) {
        if (action)
            action->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(component))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(component))
            button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(component))
            group->setTitle(text);
        else if (widget && widget->isWindow())
            widget->setWindowTitle(text);
        else
            return false;
        return true;
    }
    if (property == QLatin1String("Hint")) {
        if (action)
            action->setToolTip(text);
        else if (widget)
            widget->setToolTip(text);
        else
            return false;
        return true;
    }
    return false;
}

} // namespace

TTranslation::TTranslation(QObject* form, const QString& name) : QObject(form), form_(form) {
    setObjectName(name);
    // With a dispatcher present this already runs Apply, but on empty tables. Entries added later
    // reach a TForm when its AfterConstruction calls Apply.
    SetDispatcher(TLanguageDispatcher::Main());
}

void TTranslation::SetDispatcher(TLanguageDispatcher* dispatcher) {
    // Without this the former dispatcher would go on switching the form's language.
    if (dispatcher_) disconnect(dispatcher_, nullptr, this, nullptr);
    dispatcher_ = dispatcher;
    if (!dispatcher) return;
    connect(dispatcher, &TLanguageDispatcher::ActiveLanguageChanged, this,
            &TTranslation::SetLanguage);
    SetLanguage(dispatcher->ActiveLanguage());
}

void TTranslation::SetLanguage(int language) {
    // Pick indexes an array of three with language_ - 1, so nothing outside the range may be
    // stored.
    if (language < lgPortuguese || language > lgEnglish) return;
    language_ = language;
    Apply();
}

void TTranslation::AddText(const QString& component, const QString& property,
                           const QString& portuguese, const QString& spanish,
                           const QString& english) {
    const auto key = qMakePair(component, property);
    // A replaced entry keeps its first place in order_, so Apply writes each property once, with
    // the latest texts.
    if (!texts_.contains(key)) order_.append(key);
    texts_.insert(key, Texts{portuguese, spanish, english});
}

void TTranslation::AddCaption(const QString& component, const QString& portuguese,
                              const QString& spanish, const QString& english) {
    AddText(component, QStringLiteral("Caption"), portuguese, spanish, english);
}

void TTranslation::AddHint(const QString& component, const QString& portuguese,
                           const QString& spanish, const QString& english) {
    AddText(component, QStringLiteral("Hint"), portuguese, spanish, english);
}

void TTranslation::AddMessage(const QString& key, const QString& portuguese, const QString& spanish,
                              const QString& english) {
    messages_.insert(key, Texts{portuguese, spanish, english});
}

void TTranslation::AddDialogText(TDialogText which, const QString& portuguese,
                                 const QString& spanish, const QString& english) {
    dialogTexts_.insert(static_cast<int>(which), Texts{portuguese, spanish, english});
}

QString TTranslation::Pick(const Texts& texts) const {
    // Language 2 reads texts[1]; if that is empty, texts[0], the Portuguese text, is returned.
    const QString& text = texts[language_ - 1];
    return text.isEmpty() ? texts[0] : text;
}

QString TTranslation::GetText(const QString& key) const {
    const auto it = messages_.constFind(key);
    return it == messages_.constEnd() ? QString() : Pick(*it);
}

QString TTranslation::TextOf(const QString& component, const QString& property) const {
    const auto it = texts_.constFind(qMakePair(component, property));
    return it == texts_.constEnd() ? QString() : Pick(*it);
}

TDialogCaptions TTranslation::DialogCaptions() const {
    TDialogCaptions captions;
    for (auto it = dialogTexts_.constBegin(); it != dialogTexts_.constEnd(); ++it)
        captions.SetText(static_cast<TDialogText>(it.key()), Pick(it.value()));
    return captions;
}

int TTranslation::MessageDlg(const QString& message, TMsgDlgType type,
                             TMsgDlgButtons buttons) const {
    // The leading :: is needed because the member of the same name hides the free function.
    return ::MessageDlg(message, type, buttons, DialogCaptions());
}

QObject* TTranslation::Find(const QString& component) const {
    if (component.isEmpty()) return form_;
    // The comparison is case-sensitive, and of several components with one name the first created
    // is taken.
    for (QObject* object : ComponentsOf(form_))
        if (object->objectName() == component) return object;
    return nullptr;
}

void TTranslation::Apply() {
    if (!form_) return;
    for (const auto& key : order_) {
        QObject* component = Find(key.first);
        // An entry whose component does not exist is passed over, and the rest are still applied.
        if (!component) continue;
        const QString text = Pick(texts_.value(key));
        bool done = false;
        // The first applier that returns true ends the search, so the order of registration
        // decides between two that know the same property.
        for (const TTextApplier& applier : Appliers())
            if ((done = applier(component, key.second, text))) break;
        if (!done) ApplyBuiltIn(component, key.second, text);
    }
}

void TTranslation::RegisterApplier(TTextApplier applier) {
    Appliers().append(std::move(applier));
}
