#pragma once

#include "platform/ui/app/UiTypes.h"
#include "platform/ui/dialogs/TDialogCaptions.h"

#include <QDialog>

class QPushButton;

// The standard message dialog: an icon for its kind, the message, and the buttons asked
// for in a fixed order (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No To All,
// Yes To All, Help), each named as its button ("Yes", "NoToAll", ...). Enter presses the
// default button (OK, else Yes, else the first); Escape and the close box press Cancel,
// else No, else the only button.
class TMessageDialog : public QDialog {
    Q_OBJECT

public:
    TMessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                   const TDialogCaptions& captions = {}, const QString& title = {});

    // Shows it modally; returns the result of the button pressed (mrYes is 6).
    int Execute();

    QString Message() const { return message_; }
    QPushButton* Button(TMsgDlgBtn button) const;

    void reject() override;

private:
    QString message_;
    int escapeResult_ = mrNone;
};

// The standard dialog with the built-in captions, or with those given (a form's
// translation supplies its own through TTranslation::MessageDlg).
int MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               const TDialogCaptions& captions = {});

// A plain message box: text, title, icon (mtCustom for none) and buttons.
int ShowMessageBox(const QString& text, const QString& caption,
                   TMsgDlgType icon = TMsgDlgType::mtCustom,
                   TMsgDlgButtons buttons = TMsgDlgBtn::mbOK);
