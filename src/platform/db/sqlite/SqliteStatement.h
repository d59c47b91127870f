#pragma once

#include "SqliteDialect.h"
#include "SqliteStmt.h"
#include "platform/db/Driver.h"

#include <vector>

class TSqliteConnection;

// A prepared program: the statements one text translates to. Leading statements run to
// their end; the last one delivers the rows. A translation that chooses its plan by the
// bound values prepares the other program when a run first asks for it.
class TSqliteStatement final : public IDriverStatement {
public:
    TSqliteStatement(TSqliteConnection* connection, const TSqliteTranslation& translation);
    ~TSqliteStatement() override;

    void Bind(int number, const QVariant& value) override;
    void Execute() override;
    bool HasRow() const override { return hasRow_; }
    bool Next() override;
    int RowsAffected() const override { return rowsAffected_; }

    int ColumnCount() const override;
    QString ColumnName(int column) const override;
    QString ColumnDeclaredType(int column) const override;
    TCellType CellType(int column) const override;
    qint64 CellInteger(int column) const override;
    double CellFloat(int column) const override;
    std::string_view CellBytes(int column) const override;
    void ReadRow(std::vector<TCell>& cells) const override;
    void WriteRow(TRowStore& store) const override;

    // The connection is going away: release the engine's statements.
    void Detach();

private:
    void CheckAlive() const;
    void BindAll(TSqliteStmt& stmt);
    bool Step(TSqliteStmt& stmt);
    std::vector<TSqliteStmt> PrepareAll(const QStringList& texts);
    // Runs the translation's check and makes the program it asks for the current one.
    void Choose();

    TSqliteConnection* connection_;
    std::vector<TSqliteStmt> stmts_; // the program that runs
    // The check, and the other program (prepared when first chosen) with its texts.
    TSqliteStmt check_;
    std::vector<TSqliteStmt> other_;
    QStringList otherTexts_;
    bool primary_ = true; // whether stmts_ are the translation's `texts`
    std::vector<QVariant> values_; // by parameter number (index 0 unused)
    bool hasRow_ = false;
    bool executed_ = false;
    int rowsAffected_ = 0;
};
