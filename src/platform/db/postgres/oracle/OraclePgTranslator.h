#pragma once

#include "OraclePgCatalog.h"
#include "platform/db/oracle/OracleTranslator.h"

// Oracle's SQL in PostgreSQL's words. Schema-qualified names keep their schema, in lower
// case (quira_fis.historico); a package routine SCHEMA.PACKAGE.ROUTINE is the function
// schema.package$routine, called with SELECT; seq.NEXTVAL is nextval('schema.seq'); SYSDATE
// is the suite's server clock; Oracle's single-row functions whose rules differ from the server's
// call the helpers of OracleFunctions.sql (quira.ora_name), + and - the operators
// quira.+ and quira.- (dates and days); || is concat(), which skips NULLs; LIKE compares the
// text of its left operand (a number too) and has no escape character unless one is named;
// DUAL is a one-row subquery, and a subquery in a FROM list gets the name PostgreSQL wants;
// every column of a select list is named in upper case, as Oracle names it; SET ROLE calls
// quira.set_role with the role and the password as hidden values.
class TPgOracleTranslator final : public TOracleTranslator {
public:
    explicit TPgOracleTranslator(TPgOracleCatalog& catalog)
        : TOracleTranslator(catalog), catalog_(catalog) {}

protected:
    QString RoutineName(const QString& name) override;
    QString TableName(const QString& name) override;
    QString NextValue(const QString& sequence) override;
    QString Clock() override;
    QString SingleName(const TSqlToken& name, const TSqlToken* previous, bool called) override;
    QString Concatenation(const QStringList& operands) override;
    QString Arithmetic(QChar op, const QString& left, const QString& right) override;
    QString Division(const QString& left, const QString& right) override;
    QString NothingStatement() override;
    TOracleStatement SetRole(const QString& role, const TSqlToken* password,
                             int nextParameter) override;
    std::vector<TOracleStatement> SequenceDdl(const TTokens& significant) override;
    void Adjust(TTokens& tokens) override;
    bool FoldsToLowerCase() const override { return true; }

private:
    TPgOracleCatalog& catalog_;
};
