#pragma once

#include <QString>
#include <array>

// The texts of the standard message dialog: one title per kind of dialog and one caption
// per button.
enum class TDialogText {
    Confirm,
    Error,
    Information,
    Warning,
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help
};
constexpr int kDialogTextCount = 15;

// A set of those texts; a text left empty is the built-in one.
class TDialogCaptions {
public:
    QString Text(TDialogText which) const;
    void SetText(TDialogText which, const QString& text);
    // The built-in texts in the main dispatcher's language ("Confirmação", "&Sim", ...);
    // English ("Confirm", "&Yes", ...) when there is no dispatcher.
    static QString Default(TDialogText which);

private:
    std::array<QString, kDialogTextCount> texts_;
};
