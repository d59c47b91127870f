/*
 * Chooses the writer for a file by its suffix, whatever its case. KnownSuffix answers for the same
 * two suffixes that ForFile accepts, so a format added to one has to be added to the other.
 */
#include "TableWriter.h"

#include "CsvTableWriter.h"
#include "XlsxTableWriter.h"
#include "platform/base/Exception.h"

#include <QFileInfo>

bool TTableWriter::KnownSuffix(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("xlsx");
}

std::unique_ptr<TTableWriter> TTableWriter::ForFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) return std::make_unique<TCsvTableWriter>(path);
    if (suffix == QLatin1String("xlsx")) return std::make_unique<TXlsxTableWriter>(path);
    throw Exception(
        QStringLiteral("O arquivo %1 não é .csv nem .xlsx: não sei em que formato gravá-lo.")
            .arg(path));
}
