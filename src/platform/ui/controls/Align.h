#pragma once

#include "platform/ui/app/UiTypes.h"

class QWidget;

// Sticks a control to an edge of its parent, or makes it fill what the edge controls leave.
// Works for any QWidget: the parent re-arranges its aligned children whenever it is
// resized or shown, or one of them is shown, hidden or resized. Edge controls stack in
// creation order; top and bottom first, then left and right, then the client control.
void SetAlign(QWidget* control, TAlign align);
TAlign GetAlign(const QWidget* control);
// Arranges the aligned children of a container now.
void AlignControls(QWidget* container);
