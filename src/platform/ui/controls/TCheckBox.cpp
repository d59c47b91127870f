/*
 * Hands the constructor's arguments to the shared button base, which connects the click.
 */
#include "TCheckBox.h"

TCheckBox::TCheckBox(QWidget* parent, const QString& name, const QString& caption)
    : TButtonControl(parent, name, caption) {}
