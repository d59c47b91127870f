#pragma once

#include "TDataSet.h"
#include "TParams.h"
#include "TUpdateSQL.h"
#include "platform/base/TStringList.h"

#include <QPointer>
#include <memory>

class TDatabase;
class IDriverStatement;

// A query or statement on a database named by its alias. The SQL text is a list of lines;
// changing it closes the query. Parameters come from the text and are bound by name.
class TQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString SQLText READ SQLText)

public:
    explicit TQuery(QObject* owner = nullptr);
    ~TQuery() override;

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& alias);
    // The database the alias names; throws when none does.
    TDatabase& Database() const;

    TStringList& SQL() { return sql_; }
    const TStringList& SQL() const { return sql_; }
    QString SQLText() const { return sql_.Text(); }

    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    TParam& ParamByName(const QString& name) { return params_.ParamByName(name); }

    TUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TUpdateSQL* updateObject) { updateObject_ = updateObject; }

    // Runs a statement that returns no rows.
    void ExecSQL();
    // Runs the text with the current parameters on a cursor of its own that the caller reads
    // forward, row by row, keeping none: for reading a whole result once (an export). The
    // dataset itself stays as it is.
    std::unique_ptr<IDriverStatement> OpenForward();
    int RowsAffected() const { return rowsAffected_; }

protected:
    std::vector<TFieldDef> OpenCursor() override;
    void CloseCursor() override;
    bool FetchRow(TRowStore& store) override;
    // The fields the update object finds a row by (its OLD_ parameters).
    std::vector<int> KeyColumns() const override;
    void DropCursor() override { cursor_.reset(); }
    void ReopenCursor() override;
    void ApplyChange(TUpdateKind kind, const std::vector<QVariant>& values,
                     const std::vector<QVariant>& oldValues) override;
    // Outside a transaction of the caller's, a save runs in one of its own that holds the
    // write lock from its start.
    void Save(const std::function<void()>& changes) override;

private:
    TDatabase& ChangeDatabase() const;
    // Prepares a statement of the update object with its parameters bound: names of fields
    // take the row's values, OLD_ names the values as read.
    std::unique_ptr<IDriverStatement> PrepareChange(const QString& text, TUpdateKind kind,
                                                    const std::vector<QVariant>& values,
                                                    const std::vector<QVariant>& oldValues);
    // Fails when the stored row no longer holds what the dataset read.
    void CheckUnchanged(TUpdateKind kind, const std::vector<QVariant>& values,
                        const std::vector<QVariant>& oldValues);
    // Runs the text with the parameters' values, or with the values given.
    std::unique_ptr<IDriverStatement> PrepareAndRun(TDatabase& db,
                                                    const std::vector<QVariant>* values = nullptr);
    void SqlChanged();

    QString databaseName_;
    TStringList sql_;
    TParams params_;
    TParsedSql parsed_; // the text as the engine gets it; its parameters are params_, in order
    QPointer<TUpdateSQL> updateObject_;
    QPointer<TDatabase> openDatabase_;
    std::unique_ptr<IDriverStatement> cursor_;
    std::vector<QVariant> openValues_; // the parameters' values the cursor was opened with
    int columns_ = 0;
    int rowsAffected_ = 0;
};
