#include "TQuery.h"

#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TUpdateSQL.h"
#include "platform/db/sql/SqlLexer.h"

#include <algorithm>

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

std::unique_ptr<IDriverStatement> TQuery::PrepareAndRun(TDatabase& db,
                                                        const std::vector<QVariant>* values) {
    if (!values)
        for (int i = 0; i < params_.Count(); ++i)
            if (!params_[i].Bound())
                Fail(QStringLiteral("parâmetro '%1' sem valor").arg(params_[i].Name()));
    auto stmt = db.Connection().Prepare(parsed_.engineSql);
    for (int i = 0; i < params_.Count(); ++i)
        stmt->Bind(i + 1, values && size_t(i) < values->size() ? (*values)[size_t(i)]
                                                               : params_[i].Value());
    stmt->Execute();
    return stmt;
}

std::vector<TDataSet::TFieldDef> TQuery::OpenCursor() {
    TDatabase& db = Database();
    auto stmt = PrepareAndRun(db);
    columns_ = stmt->ColumnCount();
    if (columns_ == 0) Fail(QStringLiteral("o comando não retorna um conjunto de resultados"));
    std::vector<TFieldDef> defs;
    for (int c = 0; c < columns_; ++c) {
        const QString declared = stmt->ColumnDeclaredType(c);
        defs.push_back({stmt->ColumnName(c), FieldTypeFromDeclaration(declared),
                        FieldLimitFromDeclaration(declared)});
    }
    cursor_ = std::move(stmt);
    openDatabase_ = &db;
    db.RegisterDataSet(this);
    openValues_.clear();
    for (int i = 0; i < params_.Count(); ++i)
        openValues_.push_back(params_[i].Value());
    return defs;
}

void TQuery::ReopenCursor() {
    auto stmt = PrepareAndRun(ChangeDatabase(), &openValues_);
    if (stmt->ColumnCount() != columns_)
        Fail(QStringLiteral("o resultado mudou de colunas ao ser lido de novo"));
    cursor_ = std::move(stmt);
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

std::unique_ptr<IDriverStatement> TQuery::OpenForward() {
    return PrepareAndRun(Database());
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

namespace {

const QString kChangedByOther =
    QStringLiteral("O registro foi alterado ou excluído por outro usuário");

// The parts of a modify or delete statement the check of the stored row needs, as written:
// UPDATE target SET column = expression, ... WHERE condition / DELETE [FROM] target WHERE
// condition. Empty target when the statement has another shape.
struct TChangeShape {
    QString target;
    std::vector<std::pair<QString, std::vector<TSqlToken>>> sets;
    QString where;
};

QString Join(const std::vector<TSqlToken>& tokens, size_t from, size_t to) {
    QString out;
    for (size_t k = from; k < to && k < tokens.size(); ++k)
        out += tokens[k].text;
    return out.trimmed();
}

TChangeShape ReadShape(const QString& text) {
    const std::vector<TSqlToken> t = TokenizeSql(text);
    // Positions of the significant tokens outside parentheses, up to a closing ";".
    std::vector<size_t> top;
    int depth = 0;
    size_t end = t.size();
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].IsSymbol(u"(")) ++depth;
        if (depth == 0 && !t[k].IsTrivia()) {
            if (t[k].IsSymbol(u";")) {
                end = k;
                break;
            }
            top.push_back(k);
        }
        if (t[k].IsSymbol(u")")) --depth;
    }
    TChangeShape shape;
    if (top.size() < 4) return shape;
    auto find = [&](size_t from, QStringView word) {
        for (size_t k = from; k < top.size(); ++k)
            if (t[top[k]].IsWord(word)) return k;
        return top.size();
    };
    const size_t where = find(1, u"WHERE");
    if (where == top.size() || find(where + 1, u"RETURNING") != top.size()) return shape;
    if (t[top[0]].IsWord(u"UPDATE")) {
        const size_t set = find(1, u"SET");
        if (set == top.size() || set > where || set < 2) return shape;
        size_t itemStart = top[set] + 1;
        for (size_t k = set + 1; k <= where; ++k) {
            if (k < where && !t[top[k]].IsSymbol(u",")) continue;
            const size_t itemEnd = top[k];
            size_t eq = itemEnd;
            for (size_t j = set + 1; j < k; ++j)
                if (top[j] >= itemStart && t[top[j]].IsSymbol(u"=")) {
                    eq = top[j];
                    break;
                }
            if (eq == itemEnd) return {};
            const QString column = Join(t, itemStart, eq);
            if (column.isEmpty() || column.startsWith(QLatin1Char('('))) return {};
            shape.sets.emplace_back(column, std::vector<TSqlToken>(t.begin() + qsizetype(eq) + 1,
                                                                   t.begin() + qsizetype(itemEnd)));
            itemStart = itemEnd + 1;
        }
        shape.target = Join(t, top[0] + 1, top[set]);
    } else if (t[top[0]].IsWord(u"DELETE")) {
        const size_t from = t[top[1]].IsWord(u"FROM") ? 2 : 1;
        if (from >= where) return shape;
        shape.target = Join(t, top[from], top[where]);
    } else {
        return shape;
    }
    shape.where = Join(t, top[where] + 1, end);
    if (shape.where.isEmpty()) shape.target.clear();
    return shape;
}

// The expression with each parameter that takes a current value taking the value as read
// instead; empty when it has no such parameter (nothing the row was read with).
QString AsRead(const std::vector<TSqlToken>& expression) {
    QString out;
    bool any = false;
    for (const TSqlToken& tk : expression) {
        const bool current = tk.Is(TSqlTokenKind::Parameter) && !tk.text.startsWith(u'?') &&
                             !tk.name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) &&
                             !tk.name.isEmpty() && !tk.name[0].isDigit();
        if (current) {
            out += QLatin1Char(':') + QuoteIdentifier(QStringLiteral("OLD_") + tk.name);
            any = true;
        } else {
            out += tk.text;
        }
    }
    return any ? out.trimmed() : QString();
}

// The expression with each parameter that takes a current value replaced by the column:
// what the stored value gives through the same expression. Empty when the expression is
// the bare parameter.
QString ThroughExpression(const std::vector<TSqlToken>& expression, const QString& column) {
    QString out;
    int significant = 0;
    for (const TSqlToken& tk : expression) {
        if (!tk.text.trimmed().isEmpty()) ++significant;
        const bool current = tk.Is(TSqlTokenKind::Parameter) && !tk.text.startsWith(u'?') &&
                             !tk.name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) &&
                             !tk.name.isEmpty() && !tk.name[0].isDigit();
        out += current ? column : tk.text;
    }
    return significant > 1 ? out.trimmed() : QString();
}

} // namespace

TDatabase& TQuery::ChangeDatabase() const {
    return openDatabase_ ? *openDatabase_ : Database();
}

void TQuery::Save(const std::function<void()>& changes) {
    // Rows kept local by statements that are only comments need no lock (nor a writable file).
    const bool writes = updateObject_ && (!OnlyComments(updateObject_->ModifyText()) ||
                                          !OnlyComments(updateObject_->InsertText()) ||
                                          !OnlyComments(updateObject_->DeleteText()));
    TDatabase& db = ChangeDatabase();
    if (!writes || db.InTransaction()) {
        changes();
        return;
    }
    db.StartTransaction();
    try {
        changes();
        db.Commit();
    } catch (...) {
        if (db.InTransaction()) {
            try {
                db.Rollback();
            } catch (...) {
                // The first failure is the one to report; the engine undoes the rest when
                // the connection closes.
            }
        }
        throw;
    }
}

std::unique_ptr<IDriverStatement> TQuery::PrepareChange(const QString& text, TUpdateKind kind,
                                                        const std::vector<QVariant>& values,
                                                        const std::vector<QVariant>& oldValues) {
    const TParsedSql parsed = ParseSqlParams(text);
    auto stmt = ChangeDatabase().Connection().Prepare(parsed.engineSql);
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
    return stmt;
}

void TQuery::CheckUnchanged(TUpdateKind kind, const std::vector<QVariant>& values,
                            const std::vector<QVariant>& oldValues) {
    const TChangeShape shape = ReadShape(updateObject_->SQL(kind).Text());
    if (shape.target.isEmpty()) return; // a shape of its own: its WHERE is the only check
    // A delete checks the columns the modify statement writes on the same table: those are
    // the ones the dataset read from it.
    TChangeShape columns = shape;
    if (kind == TUpdateKind::ukDelete) {
        const TChangeShape modify = ReadShape(updateObject_->ModifySQL().Text());
        columns.sets.clear();
        if (modify.target.compare(shape.target, Qt::CaseInsensitive) == 0)
            columns.sets = modify.sets;
    }
    QStringList checks;
    for (const auto& [column, expression] : columns.sets) {
        const QString read = AsRead(expression);
        if (read.isEmpty()) continue;
        // Equal values, the same moment written two ways (a date read back with its time),
        // or no value on both sides (an empty text is no value on the suite's server).
        // A value written through an expression (NVL(:X, 0)) may have been read through
        // the same one: the stored value as the expression gives it counts too.
        const QString through = ThroughExpression(expression, column);
        const QString also = ChangeDatabase().Connection().AlsoEqual(column, read);
        checks << QStringLiteral("(%1 = %2%3 OR (%2 IS NULL AND (%1 IS NULL OR %1 = ''))%4)")
                      .arg(column, read, also.isEmpty() ? QString() : QStringLiteral(" OR ") + also,
                           through.isEmpty()
                               ? QString()
                               : QStringLiteral(" OR (%1) = (%2)").arg(through, read));
    }
    // One row for each row the statement will write, locked where the engine locks rows: a save
    // that waits for another session's lock reads the row as that session left it.
    const QString check =
        QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END FROM %2 WHERE %3%4")
            .arg(checks.isEmpty() ? QStringLiteral("1 = 1") : checks.join(QLatin1String(" AND ")),
                 shape.target, shape.where, ChangeDatabase().Connection().LockRowsClause());
    auto stmt = PrepareChange(check, kind, values, oldValues);
    stmt->Execute();
    qint64 rows = 0;
    qint64 same = 0;
    for (; stmt->HasRow(); stmt->Next()) {
        ++rows;
        same += stmt->CellInteger(0);
    }
    if (rows == 0 || same < rows)
        throw EDatabaseError(
            QStringLiteral("%1: o registro não tem mais os valores lidos").arg(kChangedByOther));
}

std::vector<int> TQuery::KeyColumns() const {
    if (!updateObject_) return {};
    // The delete statement's condition, else the modify statement's.
    QString where = updateObject_->DeleteText();
    if (OnlyComments(where)) where = ReadShape(updateObject_->ModifyText()).where;
    std::vector<int> key;
    for (const QString& name : ParseSqlParams(where).names) {
        if (!name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) continue;
        if (const TField* f = FindField(name.mid(4)))
            if (std::find(key.begin(), key.end(), f->Index()) == key.end())
                key.push_back(f->Index());
    }
    return key;
}

void TQuery::ApplyChange(TUpdateKind kind, const std::vector<QVariant>& values,
                         const std::vector<QVariant>& oldValues) {
    if (!updateObject_)
        Fail(QStringLiteral(
            "o conjunto de dados não pode ser alterado (sem objeto de atualização)"));
    const QString text = updateObject_->SQL(kind).Text();
    if (text.trimmed().isEmpty())
        Fail(QStringLiteral("não há comando de %1 no objeto de atualização").arg(KindName(kind)));
    if (OnlyComments(text)) return;

    // The statements stay as written; the row they find by its key must still hold what
    // was read, or the save would overwrite another user's change unseen.
    if (kind != TUpdateKind::ukInsert) CheckUnchanged(kind, values, oldValues);
    auto stmt = PrepareChange(text, kind, values, oldValues);
    stmt->Execute();
    // A change that reaches no row means the row was changed or removed by someone else
    // since it was read: never report that as a success.
    if (stmt->RowsAffected() == 0)
        throw EDatabaseError(QStringLiteral("%1: o comando de %2 não afetou nenhuma linha")
                                 .arg(kChangedByOther, KindName(kind)));
}
