#pragma once

#include "platform/ui/app/UiTypes.h"

#include <QKeyEvent>
#include <memory>

// Runs a key-down and a key-press handler (either may be empty) on a key event, each
// through the guard. Returns the event to pass on: e itself, a changed copy held in
// `changed`, or null when a handler consumed the key (or failed).
QKeyEvent* RunKeyHandlers(QObject* sender, QKeyEvent* e, const TKeyEvent& keyDown,
                          const TKeyPressEvent& keyPress, std::unique_ptr<QKeyEvent>& changed);

// The character a key press types for the key-press handlers (null for none).
QChar KeyChar(const QKeyEvent* e);
