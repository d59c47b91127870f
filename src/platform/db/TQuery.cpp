#include "TQuery.h"

#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TUpdateSQL.h"
#include "platform/db/sql/SqlLexer.h"

TQuery::TQuery(QObject* owner) : TDataSet(owner) {
    sql_.OnChange = [this] { SqlChanged(); };
}

TQuery::~TQuery() {
    CloseWithoutEvents();
}

void TQuery::SqlChanged() {
    Close();
    parsed_ = ParseSqlParams(sql_.Text());
    params_.Rebuild(parsed_.names);
}

void TQuery::SetDatabaseName(const QString& alias) {
    if (alias == databaseName_) return;
    Close();
    databaseName_ = alias;
}

TDatabase& TQuery::Database() const {
    TDatabase* db = TDatabase::FindDatabase(databaseName_);
    if (!db) Fail(QStringLiteral("banco de dados '%1' não encontrado").arg(databaseName_));
    return *db;
}

std::unique_ptr<IDriverStatement> TQuery::PrepareAndRun(TDatabase& db) {
    for (int i = 0; i < params_.Count(); ++i)
        if (!params_[i].Bound())
            Fail(QStringLiteral("parâmetro '%1' sem valor").arg(params_[i].Name()));
    auto stmt = db.Connection().Prepare(parsed_.engineSql);
    for (int i = 0; i < params_.Count(); ++i)
        stmt->Bind(i + 1, params_[i].Value());
    stmt->Execute();
    return stmt;
}

std::vector<TDataSet::TFieldDef> TQuery::OpenCursor() {
    TDatabase& db = Database();
    auto stmt = PrepareAndRun(db);
    columns_ = stmt->ColumnCount();
    if (columns_ == 0) Fail(QStringLiteral("o comando não retorna um conjunto de resultados"));
    std::vector<TFieldDef> defs;
    for (int c = 0; c < columns_; ++c)
        defs.push_back(
            {stmt->ColumnName(c), FieldTypeFromDeclaration(stmt->ColumnDeclaredType(c))});
    cursor_ = std::move(stmt);
    openDatabase_ = &db;
    db.RegisterDataSet(this);
    return defs;
}

void TQuery::CloseCursor() {
    cursor_.reset();
    if (openDatabase_) openDatabase_->UnregisterDataSet(this);
    openDatabase_ = nullptr;
}

bool TQuery::FetchRow(TRowStore& store) {
    if (!cursor_ || !cursor_->HasRow()) {
        // Done: let the engine release the result now rather than at close.
        cursor_.reset();
        return false;
    }
    store.Append(*cursor_, columns_);
    cursor_->Next();
    return true;
}

void TQuery::ExecSQL() {
    Close();
    auto stmt = PrepareAndRun(Database());
    rowsAffected_ = stmt->RowsAffected();
}

namespace {

// A statement that holds nothing but comments and blanks is never sent to the engine.
bool OnlyComments(const QString& sql) {
    for (const auto& t : TokenizeSql(sql))
        if (!t.IsTrivia()) return false;
    return true;
}

QString KindName(TUpdateKind kind) {
    switch (kind) {
    case TUpdateKind::ukModify:
        return QStringLiteral("alteração");
    case TUpdateKind::ukInsert:
        return QStringLiteral("inclusão");
    case TUpdateKind::ukDelete:
        break;
    }
    return QStringLiteral("exclusão");
}

} // namespace

void TQuery::ApplyChange(TUpdateKind kind, const std::vector<QVariant>& values,
                         const std::vector<QVariant>& oldValues) {
    if (!updateObject_)
        Fail(QStringLiteral(
            "o conjunto de dados não pode ser alterado (sem objeto de atualização)"));
    const QString text = updateObject_->SQL(kind).Text();
    if (text.trimmed().isEmpty())
        Fail(QStringLiteral("não há comando de %1 no objeto de atualização").arg(KindName(kind)));
    if (OnlyComments(text)) return;

    const TParsedSql parsed = ParseSqlParams(text);
    TDatabase& db = openDatabase_ ? *openDatabase_ : Database();
    auto stmt = db.Connection().Prepare(parsed.engineSql);
    for (int i = 0; i < parsed.names.size(); ++i) {
        const QString& name = parsed.names[i];
        QVariant value;
        const TField* old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)
                                ? FindField(name.mid(4))
                                : nullptr;
        if (const TField* f = FindField(name)) {
            value = values[size_t(f->Index())];
        } else if (old) {
            value = oldValues[size_t(old->Index())];
        } else {
            Fail(QStringLiteral("parâmetro '%1' do comando de %2 não corresponde a nenhum campo")
                     .arg(name, KindName(kind)));
        }
        stmt->Bind(i + 1, value);
    }
    stmt->Execute();
    // A change that reaches no row means the row was changed or removed by someone else
    // since it was read: never report that as a success.
    if (stmt->RowsAffected() == 0)
        throw EDatabaseError(
            QStringLiteral("O registro foi alterado ou excluído por outro usuário: o comando de %1 "
                           "não afetou nenhuma linha")
                .arg(KindName(kind)));
}
