#pragma once

// Finding what a window shows by the names its controls carry.
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

// The window's control of that objectName (a failure when there is none).
template <class T = QWidget> T* Child(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The text of a message box.
inline QString MessageOf(QWidget* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("Message"));
    return label ? label->text() : QString();
}
