#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/quira-test-XXXXXX")) {}
    QString Path(const QString& name = {}) const {
        return name.isEmpty() ? dir_.path() : dir_.filePath(name);
    }

private:
    QTemporaryDir dir_;
};
