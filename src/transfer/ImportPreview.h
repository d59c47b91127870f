#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// One line of a file to import, with what is wrong with it (nothing when it is right).
struct TPreviewLine {
    int line = 0;
    QStringList cells;
    QStringList errors;
};

// Asks for the spreadsheet to import; empty when the user gives none.
QString ChooseImportFile(QWidget* parent, int language);

// Shows the file's lines, each with its verdict; Store is enabled only when every line is
// right. True when the user chose to store them.
bool ShowImportPreview(QWidget* parent, const QStringList& titles,
                       const std::vector<TPreviewLine>& lines, int language);
