#include "TDialogCaptions.h"

QString TDialogCaptions::Text(TDialogText which) const {
    const QString& text = texts_[static_cast<int>(which)];
    return text.isEmpty() ? Default(which) : text;
}

void TDialogCaptions::SetText(TDialogText which, const QString& text) {
    texts_[static_cast<int>(which)] = text;
}

QString TDialogCaptions::Default(TDialogText which) {
    switch (which) {
    case TDialogText::Confirm:
        return QStringLiteral("Confirm");
    case TDialogText::Error:
        return QStringLiteral("Error");
    case TDialogText::Information:
        return QStringLiteral("Information");
    case TDialogText::Warning:
        return QStringLiteral("Warning");
    case TDialogText::Yes:
        return QStringLiteral("&Yes");
    case TDialogText::No:
        return QStringLiteral("&No");
    case TDialogText::OK:
        return QStringLiteral("OK");
    case TDialogText::Cancel:
        return QStringLiteral("Cancel");
    case TDialogText::Abort:
        return QStringLiteral("&Abort");
    case TDialogText::Retry:
        return QStringLiteral("&Retry");
    case TDialogText::Ignore:
        return QStringLiteral("&Ignore");
    case TDialogText::All:
        return QStringLiteral("&All");
    case TDialogText::NoToAll:
        return QStringLiteral("N&o to All");
    case TDialogText::YesToAll:
        return QStringLiteral("Yes to &All");
    case TDialogText::Help:
        return QStringLiteral("&Help");
    }
    return {};
}
