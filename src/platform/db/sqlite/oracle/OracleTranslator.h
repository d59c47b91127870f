#pragma once

#include "OracleCatalog.h"
#include "platform/db/oracle/OracleTranslator.h"

#include <QStringList>

struct sqlite3;

// Oracle's SQL in the embedded engine's words: routines and schema-qualified tables are
// objects whose names hold the dots ("ACC.PKG.ROUTINE", "ACC.ENTRY"), sequences live in a
// table of their own behind ora_nextval, SYSDATE and Oracle's UPPER, LOWER and SUBSTR are
// functions registered on the connection, and NULLs sort as on the suite's server.
class TSqliteOracleTranslator final : public TOracleTranslator {
public:
    explicit TSqliteOracleTranslator(TSqliteOracleCatalog& catalog)
        : TOracleTranslator(catalog), catalog_(catalog) {}

    QStringList TranslateToTexts(const QString& sql);

protected:
    QString RoutineName(const QString& name) override;
    QString TableName(const QString& name) override;
    QString NextValue(const QString& sequence) override;
    QString Clock() override;
    QString SingleName(const TSqlToken& name, const TSqlToken* previous, bool called) override;
    QString Concatenation(const QStringList& operands) override;
    QString Arithmetic(QChar op, const QString& left, const QString& right) override;
    QString Division(const QString& left, const QString& right) override;
    // The lost-update check compares dates with julianday() (see SqliteConnection).
    bool LayerFunction(const QString& name) const override { return name == u"JULIANDAY"; }
    QString NothingStatement() override;
    TOracleStatement SetRole(const QString& role, const TSqlToken* password,
                             int nextParameter) override;
    std::vector<TOracleStatement> SequenceDdl(const TTokens& significant) override;
    void Adjust(TTokens& tokens) override;

private:
    TSqliteOracleCatalog& catalog_;
};
