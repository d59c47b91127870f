/*
 * Lets the user pick a file to import and then shows its lines, each with a verdict, before
 * anything is stored. ShowImportPreview stores nothing itself: it returns true when the user
 * accepts, which is possible only if no line has errors, and the caller acts on that.
 */
#include "ImportPreview.h"

#include "TransferTexts.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QString ChooseImportFile(QWidget* parent, int language) {
    QFileDialog dialog(parent, TransferText(TTransferText::ImportTitle, language));
    dialog.setObjectName(QStringLiteral("ImportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({TransferText(TTransferText::ImportFilter, language)});
    // A cancelled dialog gives a null string, which the caller has to tell from a path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool ShowImportPreview(QWidget* parent, const QStringList& titles,
                       const std::vector<TPreviewLine>& lines, int language) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ImportPreview"));
    dialog.setWindowTitle(TransferText(TTransferText::PreviewTitle, language));
    auto* layout = new QVBoxLayout(&dialog);

    // Counts lines, not messages: a line with three errors counts once.
    int bad = 0;
    for (const TPreviewLine& l : lines)
        if (!l.errors.isEmpty()) ++bad;
    auto* summary = new QLabel(&dialog);
    summary->setObjectName(QStringLiteral("Resumo"));
    summary->setWordWrap(true);
    summary->setText(
        bad == 0
            ? TransferText(TTransferText::PreviewAllRight, language).arg(lines.size())
            : TransferText(TTransferText::PreviewRefused, language).arg(bad).arg(lines.size()));
    if (bad > 0) summary->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    layout->addWidget(summary);

    // Two columns more than the titles: with three titles, column 0 holds the line number, 1 to 3
    // the values and 4 the verdict.
    auto* table = new QTableWidget(int(lines.size()), int(titles.size()) + 2, &dialog);
    table->setObjectName(QStringLiteral("Linhas"));
    table->setHorizontalHeaderLabels(
        QStringList{TransferText(TTransferText::LineColumn, language)} + titles +
        QStringList{TransferText(TTransferText::VerdictColumn, language)});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    const int verdict = int(titles.size()) + 1;
    for (int r = 0; r < int(lines.size()); ++r) {
        const TPreviewLine& l = lines[size_t(r)];
        table->setItem(r, 0, new QTableWidgetItem(QString::number(l.line)));
        // value() gives an empty text where a line has fewer cells than there are titles, while
        // indexing would go out of range.
        for (int c = 0; c < titles.size(); ++c)
            table->setItem(r, c + 1, new QTableWidgetItem(l.cells.value(c)));
        // All of a line's errors are joined, so the user can correct them in one pass.
        auto* item = new QTableWidgetItem(l.errors.isEmpty()
                                              ? TransferText(TTransferText::VerdictOk, language)
                                              : l.errors.join(QStringLiteral("; ")));
        item->setForeground(l.errors.isEmpty() ? QColor(0, 120, 0) : QColor(176, 0, 0));
        table->setItem(r, verdict, item);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* store = new QPushButton(TransferText(TTransferText::Store, language), &dialog);
    store->setObjectName(QStringLiteral("B_Grava"));
    // One refused line blocks the whole import. An empty list has no refused line either, so it is
    // tested separately.
    store->setEnabled(bad == 0 && !lines.empty());
    auto* cancel = new QPushButton(TransferText(TTransferText::Cancel, language), &dialog);
    cancel->setObjectName(QStringLiteral("B_Cancela"));
    buttons->addWidget(store);
    buttons->addWidget(cancel);
    // Gives the button row, created without a parent, its owner; the dialog then frees it with the
    // rest on return.
    layout->addLayout(buttons);
    QObject::connect(store, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.resize(760, 420);
    // Closing the window or pressing Esc counts as a rejection, just like the cancel button.
    return dialog.exec() == QDialog::Accepted;
}
