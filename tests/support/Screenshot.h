#pragma once

#include <QString>

class QWidget;

// Renders a widget (shown or not) into a PNG in the screenshot folder (QUIRA_SCREENSHOT_DIR,
// else "screenshots" under the working folder) and returns the file's path.
QString SaveScreenshot(QWidget* widget, const QString& name);
