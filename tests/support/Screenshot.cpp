/*
 * Renders a widget into a PNG file and gives back its absolute path.
 */
#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString SaveScreenshot(QWidget* widget, const QString& name) {
    QString folder = qEnvironmentVariable("QUIRA_SCREENSHOT_DIR");
    if (folder.isEmpty()) folder = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // A folder that could not be made also ends here, as an empty string.
    return widget->grab().save(path) ? QDir(path).absolutePath() : QString();
}
