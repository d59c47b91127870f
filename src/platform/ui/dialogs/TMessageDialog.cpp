/*
 * Builds a modal message box from a text, a dialog type and a set of button flags, and returns the
 * result code of the button pressed. The constructor lays out the box and settles the default
 * button and the Escape result; Execute then shows it and waits. MessageDlg and ShowMessageBox do
 * both in one call with a dialog on the stack. Titles and button captions come from the given
 * TDialogCaptions.
 */
#include "TMessageDialog.h"

#include "platform/ui/app/Guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Ties a button flag to its caption, its result code and the object name by which Button() finds
// it again.
struct ButtonInfo {
    TMsgDlgBtn button;
    TDialogText text;
    const char* name;
    int result;
};

// Buttons appear from left to right in this order, however the caller combined the flags.
const ButtonInfo kButtons[] = {
    {TMsgDlgBtn::mbYes, TDialogText::Yes, "Yes", mrYes},
    {TMsgDlgBtn::mbNo, TDialogText::No, "No", mrNo},
    {TMsgDlgBtn::mbOK, TDialogText::OK, "OK", mrOk},
    {TMsgDlgBtn::mbCancel, TDialogText::Cancel, "Cancel", mrCancel},
    {TMsgDlgBtn::mbAbort, TDialogText::Abort, "Abort", mrAbort},
    {TMsgDlgBtn::mbRetry, TDialogText::Retry, "Retry", mrRetry},
    {TMsgDlgBtn::mbIgnore, TDialogText::Ignore, "Ignore", mrIgnore},
    {TMsgDlgBtn::mbAll, TDialogText::All, "All", mrAll},
    {TMsgDlgBtn::mbNoToAll, TDialogText::NoToAll, "NoToAll", mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, TDialogText::YesToAll, "YesToAll", mrYesToAll},
    {TMsgDlgBtn::mbHelp, TDialogText::Help, "Help", mrHelp},
};

QStyle::StandardPixmap IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom:
        break;
    }
    // Reached for mtCustom, for which the constructor adds no icon.
    return QStyle::SP_CustomBase;
}

QString TitleOf(TMsgDlgType type, const TDialogCaptions& captions) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return captions.Text(TDialogText::Warning);
    case TMsgDlgType::mtError:
        return captions.Text(TDialogText::Error);
    case TMsgDlgType::mtInformation:
        return captions.Text(TDialogText::Information);
    case TMsgDlgType::mtConfirmation:
        return captions.Text(TDialogText::Confirm);
    case TMsgDlgType::mtCustom:
        break;
    }
    // A custom box has no caption of its own kind, so it takes the application's title, or Qt's
    // display name when that is empty.
    const TApplication* app = Application();
    return app && !app->Title().isEmpty() ? app->Title() : QApplication::applicationDisplayName();
}

} // namespace

// CustomizeWindowHint turns off the default title bar buttons, leaving just the title and the
// close button asked for here.
TMessageDialog::TMessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                               const TDialogCaptions& captions, const QString& title)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      message_(message) {
    setObjectName(QStringLiteral("MessageDlg"));
    setWindowTitle(title.isEmpty() ? TitleOf(type, captions) : title);

    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    if (type != TMsgDlgType::mtCustom) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image"));
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(IconOf(type), nullptr, this).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);
        body->addWidget(icon);
    }
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("Message"));
    text->setTextFormat(Qt::PlainText);
    text->setText(message);
    // A message of up to 80 characters breaks only at its own line ends; from 81 on it wraps.
    text->setWordWrap(message.size() > 80);
    body->addWidget(text, 1);

    auto* row = new QHBoxLayout;
    // This stretch and the one after the loop centre the buttons.
    row->addStretch();
    QPushButton* defaultButton = nullptr;
    QPushButton* first = nullptr;
    int count = 0;
    // Overwritten by each button added, so it means something only when count ends at 1.
    int onlyResult = mrNone;
    for (const ButtonInfo& info : kButtons) {
        if (!(buttons & info.button)) continue;
        auto* button = new QPushButton(captions.Text(info.text), this);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setMinimumWidth(75);
        const int result = info.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        row->addWidget(button);
        if (!first) first = button;
        // OK is the default if present, otherwise Yes, otherwise the first button in table order.
        // Yes with No gives Yes; Abort, Retry and Ignore give Abort. Yes comes before OK in the
        // table, so it has to check for OK itself.
        if (info.button == TMsgDlgBtn::mbOK ||
            (info.button == TMsgDlgBtn::mbYes && !(buttons & TMsgDlgBtn::mbOK)))
            defaultButton = button;
        ++count;
        onlyResult = result;
    }
    row->addStretch();
    if (!defaultButton) defaultButton = first;
    if (defaultButton) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
    // Escape answers with the mildest choice on offer: Yes, No and Cancel give mrCancel, Yes and
    // No give mrNo, and a lone OK gives mrOk. Abort with Retry matches no case and leaves
    // escapeResult_ as it was.
    if (buttons & TMsgDlgBtn::mbCancel)
        escapeResult_ = mrCancel;
    else if (buttons & TMsgDlgBtn::mbNo)
        escapeResult_ = mrNo;
    else if (count == 1)
        escapeResult_ = onlyResult;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addLayout(body);
    layout->addLayout(row);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Null when this box was built without that button.
QPushButton* TMessageDialog::Button(TMsgDlgBtn button) const {
    for (const ButtonInfo& info : kButtons)
        if (info.button == button) return findChild<QPushButton*>(QString::fromLatin1(info.name));
    return nullptr;
}

// Qt sends both the Escape key and the close button here. With no result to give, the call is
// swallowed and the box stays open until a button is clicked.
void TMessageDialog::reject() {
    if (escapeResult_ != mrNone) done(escapeResult_);
}

int TMessageDialog::Execute() {
    // A QPointer, because the window may be destroyed while the box is open; it then reads as null
    // below.
    QPointer<QWidget> previous = QApplication::activeWindow();
    // Stays mrNone unless exec() returns.
    int result = mrNone;
    Guard(this, [&] { result = exec(); });
    // The window that asked becomes active again (its activate event runs).
    if (previous && previous->isVisible()) previous->activateWindow();
    return result;
}

int MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               const TDialogCaptions& captions) {
    TMessageDialog dialog(message, type, buttons, captions);
    return dialog.Execute();
}

int ShowMessageBox(const QString& text, const QString& caption, TMsgDlgType icon,
                   TMsgDlgButtons buttons) {
    // Empty captions select the built-in texts, and an empty caption falls back to the title for
    // the icon's type.
    TMessageDialog dialog(text, icon, buttons, {}, caption);
    // Replaces the name set by the constructor, so the two kinds of box can be told apart by
    // object name.
    dialog.setObjectName(QStringLiteral("MessageBox"));
    return dialog.Execute();
}
