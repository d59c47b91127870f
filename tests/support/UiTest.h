#pragma once

#include "platform/ui/app/TApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

// A fresh application object for each test; whatever windows a test leaves go with it.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { app_ = new TApplication; }
    void TearDown() override {
        delete app_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TApplication* app_ = nullptr;
};
