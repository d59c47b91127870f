#pragma once

#include "OracleCatalog.h"
#include "OracleTokens.h"

#include <QStringList>
#include <vector>

// One statement for the engine. Values that the translation moved out of the text (a
// role's password) travel as parameters numbered from the caller's highest ?N + 1, in
// every statement of the text alike.
struct TOracleStatement {
    QString sql;
    QStringList hiddenValues;
};

// Turns one text of Oracle SQL (parameters already written as ?N) into an engine's
// statements: PL/SQL blocks of calls and DML become one statement each; SET ROLE and the
// sequence DDL become what the engine runs instead; inside a statement, DELETE gets its
// FROM, (+) outer joins become LEFT JOINs, seq.NEXTVAL and SYSDATE become the engine's
// calls, dotted names of routines and tables become the engine's names, routines called
// without parentheses get them, and unquoted column aliases come out in upper case, as
// Oracle names result columns. Literals and comments are never touched. What differs
// between engines is asked of the subclass.
class TOracleTranslator {
public:
    explicit TOracleTranslator(TOracleCatalog& catalog) : catalog_(catalog) {}
    virtual ~TOracleTranslator() = default;

    std::vector<TOracleStatement> Translate(const QString& sql);

protected:
    using TTokens = OracleTokens::TTokens;

    // The engine's spelling of a routine or table the catalog knows (Oracle's name).
    virtual QString RoutineName(const QString& name) = 0;
    virtual QString TableName(const QString& name) = 0;
    // seq.NEXTVAL and SYSDATE.
    virtual QString NextValue(const QString& sequence) = 0;
    virtual QString Clock() = 0;
    // A single name: the engine's text for it, or a null string to keep it as written.
    // `called` says a parenthesis follows; `previous` is the significant token before it.
    virtual QString SingleName(const TSqlToken& name, const TSqlToken* previous, bool called) = 0;
    // The operands (the engine's texts) joined with NULLs skipped, NULL when nothing is left.
    virtual QString Concatenation(const QStringList& operands) = 0;
    // left + right or left - right, either of them perhaps a date (a number of days added, or
    // the days between two dates); a null string keeps the engine's own operator.
    virtual QString Arithmetic(QChar op, const QString& left, const QString& right) = 0;
    // left / right, exact (not an integer division).
    virtual QString Division(const QString& left, const QString& right) = 0;
    // A function of the engine (upper case) that the data layer writes into statements for
    // it, which the check of Oracle's functions lets through.
    virtual bool LayerFunction(const QString&) const { return false; }
    // A statement that does nothing (a block of nothing but NULL).
    virtual QString NothingStatement() = 0;
    // SET ROLE role [IDENTIFIED BY password]: password is null without IDENTIFIED BY;
    // hidden parameters are numbered from nextParameter.
    virtual TOracleStatement SetRole(const QString& role, const TSqlToken* password,
                                     int nextParameter) = 0;
    // CREATE SEQUENCE and DROP SEQUENCE, significant tokens only.
    virtual std::vector<TOracleStatement> SequenceDdl(const TTokens& significant) = 0;
    // The engine's own pass over one statement's tokens before names are rewritten.
    virtual void Adjust(TTokens&) {}
    // An engine that folds unquoted names to lower case: every column of a select list (a
    // bare column too) is named in upper case, as Oracle names it, and an ORDER BY that
    // names one of those columns without quotes names it quoted.
    virtual bool FoldsToLowerCase() const { return false; }

    [[noreturn]] static void Unsupported(const QString& construct);

    TOracleCatalog& catalog_;

private:
    std::vector<TOracleStatement> TranslateBlock(const TTokens& tokens, size_t begin);
    QString TranslateStatement(const TTokens& tokens);
    void RewriteExpressions(TTokens& tokens, bool expressions);
    QString TranslateCall(const TTokens& tokens);
    TOracleStatement TranslateSetRole(const TTokens& significant, int nextParameter);
    QString RewriteNames(const TTokens& tokens);
    QString UpperCaseAliases(const QString& sql) const;
};
