#pragma once

#include "platform/ui/app/UiTypes.h"
#include "platform/ui/dialogs/TDialogCaptions.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "platform/ui/dialogs/TLanguageDispatcher.h"

// A form's translation component: a table of texts in the three languages (1 Portuguese,
// 2 Spanish, 3 English) for its components' properties (captions, hints, grid column
// titles), its messages (IDS_0, ...) and the captions of the standard message dialog.
// A language without a text shows the Portuguese one. It follows a dispatcher: switching
// the dispatcher's language re-translates the form at once. A derived form adds entries
// to its base's component; an entry for the same component and property replaces the
// earlier one.
class TTranslation : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Language READ Language WRITE SetLanguage)

public:
    // Writes one text into a component's property; returns false when it does not know
    // the property. Registered appliers run before the built-in one (grids plug their
    // column titles in this way).
    using TTextApplier =
        std::function<bool(QObject* component, const QString& property, const QString& text)>;

    // The component belongs to `form` (the owner) and follows TLanguageDispatcher::Main().
    explicit TTranslation(QObject* form, const QString& name = {});

    void SetDispatcher(TLanguageDispatcher* dispatcher);
    TLanguageDispatcher* Dispatcher() const { return dispatcher_; }
    int Language() const { return language_; }
    // Outside 1..3 changes nothing; otherwise re-translates the form.
    void SetLanguage(int language);

    // Table entries. A null text means none in that language. The component name "" is
    // the form itself; properties are "Caption", "Hint" or what an applier knows.
    void AddText(const QString& component, const QString& property, const QString& portuguese,
                 const QString& spanish = {}, const QString& english = {});
    void AddCaption(const QString& component, const QString& portuguese,
                    const QString& spanish = {}, const QString& english = {});
    void AddHint(const QString& component, const QString& portuguese, const QString& spanish = {},
                 const QString& english = {});
    void AddMessage(const QString& key, const QString& portuguese, const QString& spanish = {},
                    const QString& english = {});
    void AddDialogText(TDialogText which, const QString& portuguese, const QString& spanish = {},
                       const QString& english = {});

    // A message in the current language (Portuguese when it has none; empty when unknown).
    QString GetText(const QString& key) const;
    // The text an entry gives in the current language.
    QString TextOf(const QString& component, const QString& property) const;
    TDialogCaptions DialogCaptions() const;
    // The standard message dialog with this table's captions.
    int MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons) const;

    // Writes the table's texts in the current language into the form's components.
    void Apply();

    static void RegisterApplier(TTextApplier applier);

private:
    using Texts = std::array<QString, 3>;
    QString Pick(const Texts& texts) const;
    QObject* Find(const QString& component) const;

    QObject* form_;
    QPointer<TLanguageDispatcher> dispatcher_;
    int language_ = lgPortuguese;
    QList<QPair<QString, QString>> order_; // entries in the order they were added
    QMap<QPair<QString, QString>, Texts> texts_;
    QMap<QString, Texts> messages_;
    QMap<int, Texts> dialogTexts_;
};
