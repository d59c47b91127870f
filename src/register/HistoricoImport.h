#pragma once

#include "transfer/TableReader.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class IDriverConnection;

// Entries of the register read from a spreadsheet, checked line by line against the rules
// of the register and what the database holds, and stored all together or not at all.
class THistoricoImport {
public:
    struct TLine {
        int line = 0;       // in the file
        QStringList cells;  // as read, in the file's column order
        QStringList errors; // empty when the line is right
        qint64 codigo = 0;
        QString descricao;
        QString tipo = QStringLiteral("A");
        int partida = 0;
        int ecd = 0;
        QVariant estorno; // the reversal entry's code, or null
    };

    // Checks every line; throws when the titles do not name the register's columns.
    // The verdicts and refusals are in the interface language given (1 Portuguese,
    // 2 Spanish, 3 English).
    THistoricoImport(IDriverConnection& connection, const TReadTable& table, int language = 1);

    const QStringList& Titles() const { return titles_; }
    // "Line N: OK" or the line's faults, in the interface language.
    QString Verdict(const TLine& line) const;
    // The import's and the export's texts by key, in the interface language given.
    static QString Texto(const char* key, int language);
    const std::vector<TLine>& Lines() const { return lines_; }
    int BadLines() const;
    // "Linha N: what is wrong; ..." for each bad line.
    QStringList Refusals() const;

    // Stores every line in one transaction, through the register's insert statement (and its
    // modify statement for a reversal entry that comes later in the file); on any failure
    // nothing stays. Refuses when a line is bad. Returns the number stored.
    int Store();

    // The titles a file names the columns with.
    static QStringList ColumnTitles();

private:
    void Check(const QMap<int, int>& column);
    QVariant IdOf(qint64 codigo);

    IDriverConnection& connection_;
    QStringList titles_;
    int language_ = 1;
    std::vector<TLine> lines_;
};
