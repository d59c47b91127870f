/*
 * Hands the constructor's arguments to the shared button base, which sets the name and connects
 * the click.
 */
#include "TRadioButton.h"

TRadioButton::TRadioButton(QWidget* parent, const QString& name, const QString& caption)
    : TButtonControl(parent, name, caption) {}
