/*
 * Runs an export from the file question to the finished file. ExportList settles the path and
 * hands it to ExportListTo, which counts the rows, opens a forward statement on the query and lets
 * ExportRows write them. The count comes first because the progress window needs its total before
 * a row is written. The callback given to ExportRows ties the two together: it updates the window,
 * lets events run and answers false once Cancel was pressed.
 */
#include "ListExport.h"

#include "RowExport.h"
#include "TableWriter.h"
#include "TransferTexts.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/Driver.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QProgressDialog>

namespace {

// The rows the statement gives, counted by the engine without reading them here.
qint64 CountRows(TQuery& query) {
    TQuery count;
    count.SetDatabaseName(query.DatabaseName());
    count.SQL().Add(QStringLiteral("select count(*) from ("));
    count.SQL().Add(query.SQLText());
    count.SQL().Add(QStringLiteral(") QUIRA_LISTA"));
    // Values go over by parameter name, so the two parameter lists need not have the same order.
    for (int i = 0; i < count.Params().Count(); ++i)
        count.Params()[i].SetValue(query.ParamByName(count.Params()[i].Name()).Value());
    count.Open();
    return count.Fields(0)->AsInteger();
}

} // namespace

qint64 ExportListTo(QWidget* parent, TQuery& query, const TTransferColumns& columns, int language,
                    const QString& path) {
    const qint64 total = CountRows(query);
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(TransferText(TTransferText::ExportTitle, language));
    progress.setCancelButtonText(TransferText(TTransferText::Cancel, language));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the window before the file is committed.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // The bar's range is an int: a long list is counted in batches.
    const int scale = total > 1000000 ? 100 : 1;
    // For 2,500,000 rows the scale is 100 and the range ends at 25,000; show divides by the same
    // scale.
    progress.setRange(0, int(total / scale));
    const QLocale locale = FormatSettings::LanguageLocale(language);
    auto show = [&](qint64 rows) {
        progress.setLabelText(TransferText(TTransferText::Exporting, language)
                                  .arg(locale.toString(rows), locale.toString(total)));
        // Rows added since the count can take the number past the total, so the bar is held at its
        // end.
        progress.setValue(int(std::min(rows, total) / scale));
    };
    show(0);
    progress.show();
    std::unique_ptr<IDriverStatement> rows = query.OpenForward();
    return ExportRows(*rows, columns, path, [&](qint64 done) {
        show(done);
        // Delivers a click on Cancel before the answer below is read.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void ExportList(QWidget* parent, TQuery& query, const TTransferColumns& columns, int language,
                const QString& suggestedName) {
    QFileDialog dialog(parent, TransferText(TTransferText::ExportTitle, language));
    dialog.setObjectName(QStringLiteral("ExportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString xlsx = TransferText(TTransferText::XlsxFilter, language);
    const QString csv = TransferText(TTransferText::CsvFilter, language);
    dialog.setNameFilters({xlsx, csv});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    });
    QString name = suggestedName.trimmed();
    // A slash would be read as a folder: "Contas 01/02" is proposed as "Contas 01-02".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    dialog.selectFile(name + QStringLiteral(".xlsx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString path = dialog.selectedFiles().first();
    // A name typed without a known suffix takes the chosen format's.
    if (!TTableWriter::KnownSuffix(path))
        path +=
            dialog.selectedNameFilter() == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    ExportListTo(parent, query, columns, language, path);
}
