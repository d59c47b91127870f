#include "PgStatement.h"

#include "platform/db/TRowStore.h"

#include "platform/base/FormatSettings.h"
#include "platform/base/Variants.h"

#include <charconv>
#include <libpq-fe.h>

namespace {

// The server's type numbers the driver reads (pg_type.oid; fixed for built-in types).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// The column's type as a table declares it, so that the layer reads the same field types
// as on the embedded engine.
QString DeclaredType(Oid type, int mod) {
    switch (type) {
    case kInt2:
        return QStringLiteral("SMALLINT");
    case kInt4:
    case kOid:
        return QStringLiteral("INTEGER");
    case kInt8:
        return QStringLiteral("BIGINT");
    case kNumeric:
        if (mod >= 4)
            return QStringLiteral("NUMERIC(%1,%2)")
                .arg(((mod - 4) >> 16) & 0xffff)
                .arg((mod - 4) & 0xffff);
        return QStringLiteral("NUMERIC");
    case kFloat4:
        return QStringLiteral("REAL");
    case kFloat8:
        return QStringLiteral("DOUBLE PRECISION");
    case kBool:
        return QStringLiteral("BOOLEAN");
    case kChar:
    case kBpchar:
        return mod >= 4 ? QStringLiteral("CHAR(%1)").arg(mod - 4) : QStringLiteral("CHAR");
    case kVarchar:
    case kName:
        return mod >= 4 ? QStringLiteral("VARCHAR(%1)").arg(mod - 4) : QStringLiteral("VARCHAR");
    case kText:
        return QStringLiteral("TEXT");
    case kDate:
        return QStringLiteral("DATE");
    case kTimestamp:
        return QStringLiteral("TIMESTAMP");
    case kTimestampTz:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case kTime:
        return QStringLiteral("TIME");
    case kBytea:
        return QStringLiteral("BLOB");
    default:
        return {};
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// A bytea value as the server writes it in text: \x and hex digits (the escape form of old
// settings through libpq).
void DecodeBytea(const char* p, int n, std::string& out) {
    out.clear();
    if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        out.resize(size_t(n - 2) / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = char(HexDigit(p[2 + 2 * i]) << 4 | HexDigit(p[3 + 2 * i]));
        return;
    }
    size_t len = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &len);
    if (raw) out.assign(reinterpret_cast<const char*>(raw), len);
    PQfreemem(raw);
}

} // namespace

TPgStatement::TPgStatement(TPgConnection* connection, std::shared_ptr<TPgProgram> program)
    : connection_(connection), program_(std::move(program)) {
    connection_->Register(this);
}

TPgStatement::~TPgStatement() {
    if (detached_) return;
    try {
        CloseCursor();
    } catch (...) {
        // Closing reads nothing the caller waits for; the connection reports the fault on
        // its next statement.
    }
    connection_->Unregister(this);
}

void TPgStatement::Detach() {
    res_.reset();
    queued_.clear();
    hasRow_ = false;
    slot_ = -1;
    detached_ = true;
}

void TPgStatement::CheckAlive() const {
    if (detached_) throw EDatabaseError(QStringLiteral("A conexão do comando SQL foi fechada"));
}

void TPgStatement::Bind(int number, const QVariant& value) {
    if (number < 1) return;
    if (size_t(number) >= values_.size()) values_.resize(size_t(number) + 1);
    values_[size_t(number)] = value;
}

void TPgStatement::Values(const TPgProgram::TPart& part) {
    const bool emptyIsNull = connection_->Dialect() && connection_->Dialect()->EmptyStringIsNull();
    const size_t n = part.text.parameters.size();
    buffers_.assign(n, QByteArray());
    pointers_.assign(n, nullptr);
    lengths_.assign(n, 0);
    formats_.assign(n, 0);
    types_.assign(n, kText);
    for (size_t k = 0; k < n; ++k) {
        const int number = part.text.parameters[k];
        QVariant v;
        const int hidden = number - program_->callerParameters - 1;
        if (hidden >= 0) {
            if (hidden < part.hidden.size()) v = part.hidden[hidden];
        } else if (size_t(number) < values_.size()) {
            v = values_[size_t(number)];
        }
        if (Variants::IsNull(v)) continue;
        QByteArray& b = buffers_[k];
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // The shortest text that reads back as the same number.
            char text[32];
            const auto r = std::to_chars(text, text + sizeof text, v.toDouble());
            b = QByteArray(text, int(r.ptr - text));
            types_[k] = kFloat8;
            break;
        }
        case QMetaType::Bool:
            b = v.toBool() ? "1" : "0";
            types_[k] = kBool;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            b = QByteArray::number(v.toLongLong());
            types_[k] = kInt8;
            break;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            b = FormatSettings::DateTimeToIso(Variants::ToDateTime(v)).toUtf8();
            types_[k] = kTimestamp;
            break;
        case QMetaType::QByteArray:
            b = v.toByteArray();
            formats_[k] = 1; // bytes as they are
            types_[k] = kBytea;
            break;
        default: {
            const QString s = Variants::ToString(v);
            if (s.isEmpty() && emptyIsNull) continue;
            b = s.toUtf8();
            break;
        }
        }
        // A value of no bytes is still a value (an empty text), not NULL.
        pointers_[k] = b.isNull() ? "" : b.constData();
        lengths_[k] = int(b.size());
    }
}

void TPgStatement::Reset() {
    CloseCursor();
    res_.reset();
    queued_.clear();
    pendingError_.clear();
    hasRow_ = false;
    rowsAffected_ = 0;
    row_ = rows_ = 0;
}

void TPgStatement::Execute() {
    CheckAlive();
    Reset();
    if (!connection_->InTransaction() && connection_->ReadsOnly(*program_)) {
        OpenCursor();
        return;
    }
    connection_->BeforeWriting();
    RunProgram();
}

void TPgStatement::PrepareOnServer(const QByteArray& name, const QByteArray& sql) {
    PGconn* conn = connection_->Conn();
    auto attempt = [&](const Oid* types) {
        // Inside a transaction a text that does not compile must not end it (it does not on
        // the embedded engine either).
        const bool block = PQtransactionStatus(conn) == PQTRANS_INTRANS;
        if (block) PgApi::Exec(conn, "SAVEPOINT quira_prepare");
        try {
            PgApi::Check(conn, PgApi::TResult(PQprepare(conn, name.constData(), sql.constData(),
                                                        int(types_.size()), types)));
        } catch (...) {
            if (block)
                PgApi::TryExec(conn, "ROLLBACK TO SAVEPOINT quira_prepare; "
                                     "RELEASE SAVEPOINT quira_prepare");
            throw;
        }
        if (block) PgApi::Exec(conn, "RELEASE SAVEPOINT quira_prepare");
    };
    try {
        // The server infers each parameter's type from where it stands, as it does for a
        // literal: the closest to the implicit conversions the system's SQL expects.
        attempt(nullptr);
    } catch (const EPgError& e) {
        // A parameter that nothing around it types (":a IS NULL"), or that two places type
        // apart (":id" both a number and a text of ||): the values' own types, as Oracle
        // binds them.
        if (e.SqlState() != QLatin1String("42P18") && e.SqlState() != QLatin1String("42P08")) throw;
        attempt(types_.data());
    }
}

void TPgStatement::RunPart(TPgProgram::TPart& part, bool last) {
    PGconn* conn = connection_->Conn();
    Values(part);
    if (part.prepared.isEmpty()) {
        const QByteArray name = connection_->NewName("quira_s");
        PrepareOnServer(name, part.text.sql);
        part.prepared = name;
    }
    PgApi::TResult res =
        PgApi::Check(conn, PgApi::TResult(PQexecPrepared(conn, part.prepared.constData(),
                                                         int(pointers_.size()), pointers_.data(),
                                                         lengths_.data(), formats_.data(), 0)));
    if (!part.text.readOnly) rowsAffected_ += std::atoi(PQcmdTuples(res.get()));
    if (last) TakeResult(std::move(res));
}

void TPgStatement::RunProgram() {
    try {
        RunProgramOnce();
    } catch (const EPgError& e) {
        // "cached plan must not change result type": a table changed since the text was
        // prepared (another session altered it). Undone already; prepared again and run
        // once more. Told by its code alone (a server may word it in another language);
        // any other failure of that code fails again the same way.
        if (e.SqlState() != QLatin1String("0A000")) throw;
        for (TPgProgram::TPart& part : program_->parts) {
            if (part.prepared.isEmpty()) continue;
            PgApi::TryExec(connection_->Conn(), ("DEALLOCATE " + part.prepared).constData());
            part.prepared.clear();
        }
        rowsAffected_ = 0;
        RunProgramOnce();
    }
}

void TPgStatement::RunProgramOnce() {
    PGconn* conn = connection_->Conn();
    // A statement that fails inside the user's transaction undoes only itself, and the
    // transaction goes on, as on the embedded engine (the server would otherwise refuse
    // everything up to the rollback). A text that became several statements runs as one
    // statement does: when one fails, what the others wrote is undone.
    const bool block = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    const bool program = program_->parts.size() > 1;
    if (!block && !program) {
        RunPart(program_->parts[0], true);
        return;
    }
    PgApi::Exec(conn, block ? "SAVEPOINT quira_statement" : "BEGIN");
    try {
        for (size_t k = 0; k < program_->parts.size(); ++k)
            RunPart(program_->parts[k], k + 1 == program_->parts.size());
    } catch (...) {
        PgApi::TryExec(conn, block ? "ROLLBACK TO SAVEPOINT quira_statement; "
                                     "RELEASE SAVEPOINT quira_statement"
                                   : "ROLLBACK");
        res_.reset();
        hasRow_ = false;
        throw;
    }
    PgApi::Exec(conn, block ? "RELEASE SAVEPOINT quira_statement" : "COMMIT");
}

void TPgStatement::OpenCursor() {
    PGconn* conn = connection_->Conn();
    TPgProgram& program = *program_;
    TPgProgram::TPart& part = program.parts[0];
    Values(part);
    // A cursor of the program's that no other statement holds now, or a new one.
    int slot = -1;
    for (size_t k = 0; k < program.cursors.size() && slot < 0; ++k)
        if (!program.cursors[k].busy) slot = int(k);
    PgApi::TResult first;
    try {
        if (slot < 0) {
            TPgProgram::TCursorSlot s;
            s.cursor = connection_->NewName("quira_c");
            s.prepared = connection_->NewName("quira_d");
            const QByteArray declare =
                "DECLARE " + s.cursor + " NO SCROLL CURSOR FOR " + part.text.sql;
            connection_->Guarded(this, [&] { PrepareOnServer(s.prepared, declare); });
            program.cursors.push_back(s);
            slot = int(program.cursors.size() - 1);
        }
        const TPgProgram::TCursorSlot& s = program.cursors[size_t(slot)];
        const QByteArray fetch =
            "FETCH FORWARD " + QByteArray::number(kFirstBatch) + " FROM " + s.cursor;
        if (!connection_->ReadTransactionOpen()) {
            first = BeginDeclareFetch(s.prepared, fetch);
        } else {
            connection_->Guarded(this, [&] {
                PgApi::Check(conn, PgApi::TResult(PQexecPrepared(
                                       conn, s.prepared.constData(), int(pointers_.size()),
                                       pointers_.data(), lengths_.data(), formats_.data(), 0)));
                first = PgApi::Check(conn, PgApi::TResult(PQexec(conn, fetch.constData())));
            });
        }
    } catch (...) {
        connection_->CursorClosed(this, {});
        throw;
    }
    program.cursors[size_t(slot)].busy = true;
    slot_ = slot;
    connection_->CursorOpened(this);
    batch_ = kFirstBatch;
    TakeBatch(std::move(first));
}

PgApi::TResult TPgStatement::BeginDeclareFetch(const QByteArray& declare, const QByteArray& fetch) {
    // The four go to the server at once: a query that opens a read transaction costs one
    // trip, as a plain one does.
    PGconn* conn = connection_->Conn();
    // A connection the server ended fails here already: said as every statement says it.
    if (PQenterPipelineMode(conn) != 1) PgApi::Check(conn, PgApi::TResult());
    const bool sent =
        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        PQsendQueryParams(conn, TPgConnection::kCursorSettings, 0, nullptr, nullptr, nullptr,
                          nullptr, 0) == 1 &&
        PQsendQueryPrepared(conn, declare.constData(), int(pointers_.size()), pointers_.data(),
                            lengths_.data(), formats_.data(), 0) == 1 &&
        PQsendQueryParams(conn, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        PQpipelineSync(conn) == 1;
    PgApi::TResult results[4];
    if (sent) {
        for (PgApi::TResult& r : results) {
            r.reset(PQgetResult(conn));
            if (r) PQclear(PQgetResult(conn)); // the end of this query's results
        }
        PgApi::TResult sync(PQgetResult(conn));
    }
    PQexitPipelineMode(conn);
    if (!sent) PgApi::Check(conn, PgApi::TResult());
    if (results[0] && PQresultStatus(results[0].get()) == PGRES_COMMAND_OK)
        connection_->MarkReadTransaction();
    PgApi::Check(conn, std::move(results[0]));
    PgApi::Check(conn, std::move(results[1]));
    PgApi::Check(conn, std::move(results[2]));
    return PgApi::Check(conn, std::move(results[3]));
}

void TPgStatement::FetchBatch() {
    connection_->ReadActivity();
    PGconn* conn = connection_->Conn();
    const QByteArray cursor = program_->cursors[size_t(slot_)].cursor;
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(batch_) + " FROM " + cursor;
    PgApi::TResult res;
    try {
        connection_->Guarded(
            this, [&] { res = PgApi::Check(conn, PgApi::TResult(PQexec(conn, fetch))); });
    } catch (...) {
        CloseCursor();
        throw;
    }
    TakeBatch(std::move(res));
}

void TPgStatement::TakeBatch(PgApi::TResult res) {
    const bool end = PQntuples(res.get()) < batch_;
    // Later batches grow: a grid that keeps reading makes fewer trips to the server.
    batch_ = std::min(batch_ * 10, kLargestBatch);
    TakeResult(std::move(res));
    if (end) CloseCursor();
}

void TPgStatement::CloseCursor() {
    if (slot_ < 0) return;
    const size_t slot = size_t(slot_);
    slot_ = -1;
    // A cursor that would not close keeps its name out of use.
    program_->cursors[slot].busy = !connection_->CursorClosed(this, program_->cursors[slot].cursor);
}

void TPgStatement::DrainToMemory() {
    if (slot_ < 0) return;
    PGconn* conn = connection_->Conn();
    const QByteArray fetch = "FETCH ALL FROM " + program_->cursors[size_t(slot_)].cursor;
    try {
        queued_.push_back(PgApi::Check(conn, PgApi::TResult(PQexec(conn, fetch))));
    } catch (const EDatabaseError& e) {
        pendingError_ = e.Message();
    }
    // The transaction that ends closes the cursor.
    program_->cursors[size_t(slot_)].busy = false;
    slot_ = -1;
}

void TPgStatement::TakeResult(PgApi::TResult res) {
    res_ = std::move(res);
    rows_ = PQntuples(res_.get());
    row_ = 0;
    hasRow_ = rows_ > 0;
    const int n = PQnfields(res_.get());
    if (int(kinds_.size()) != n) {
        kinds_.resize(size_t(n));
        decoded_.resize(size_t(n));
    }
    for (int c = 0; c < n; ++c) {
        switch (PQftype(res_.get(), c)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            kinds_[size_t(c)] = TKind::Integer;
            break;
        case kNumeric:
            kinds_[size_t(c)] = TKind::Numeric;
            break;
        case kFloat4:
        case kFloat8:
            kinds_[size_t(c)] = TKind::Float;
            break;
        case kBool:
            kinds_[size_t(c)] = TKind::Bool;
            break;
        case kBytea:
            kinds_[size_t(c)] = TKind::Bytea;
            break;
        default:
            kinds_[size_t(c)] = TKind::Text;
        }
    }
}

// The next batch of rows: read ahead, or from the open cursor.
bool TPgStatement::NextResult() {
    if (!queued_.empty()) {
        PgApi::TResult next = std::move(queued_.front());
        queued_.pop_front();
        TakeResult(std::move(next));
        return hasRow_ || NextResult();
    }
    if (!pendingError_.isEmpty()) {
        const QString message = pendingError_;
        pendingError_.clear();
        throw EDatabaseError(message);
    }
    if (slot_ < 0) return false;
    FetchBatch();
    return hasRow_;
}

bool TPgStatement::Next() {
    CheckAlive();
    if (!hasRow_) return false;
    if (++row_ < rows_) return true;
    hasRow_ = false;
    return NextResult();
}

int TPgStatement::ColumnCount() const {
    return res_ ? PQnfields(res_.get()) : 0;
}

QString TPgStatement::ColumnName(int column) const {
    CheckAlive();
    return QString::fromUtf8(PQfname(res_.get(), column));
}

QString TPgStatement::ColumnDeclaredType(int column) const {
    CheckAlive();
    // As on the embedded engine, only a table's column has a declared type; an expression
    // has none.
    if (PQftable(res_.get(), column) == InvalidOid) return {};
    return DeclaredType(PQftype(res_.get(), column), PQfmod(res_.get(), column));
}

TCell TPgStatement::Cell(int c) const {
    TCell cell;
    PGresult* r = res_.get();
    if (PQgetisnull(r, row_, c)) return cell;
    const char* p = PQgetvalue(r, row_, c);
    const int n = PQgetlength(r, row_, c);
    switch (kinds_[size_t(c)]) {
    case TKind::Integer:
    case TKind::Numeric: {
        const auto whole = std::from_chars(p, p + n, cell.integer);
        if (whole.ec == std::errc() && whole.ptr == p + n) {
            cell.type = TCellType::Integer;
            return cell;
        }
        // A fraction, an exponent, or more digits than 64 bits hold: a float.
        std::from_chars(p, p + n, cell.real);
        cell.type = TCellType::Float;
        return cell;
    }
    case TKind::Float:
        std::from_chars(p, p + n, cell.real);
        cell.type = TCellType::Float;
        return cell;
    case TKind::Bool:
        cell.type = TCellType::Integer;
        cell.integer = p[0] == 't' ? 1 : 0;
        return cell;
    case TKind::Bytea: {
        std::string& out = decoded_[size_t(c)];
        DecodeBytea(p, n, out);
        cell.type = TCellType::Blob;
        cell.bytes = std::string_view(out);
        return cell;
    }
    case TKind::Text:
        cell.type = TCellType::Text;
        cell.bytes = std::string_view(p, size_t(n));
        return cell;
    }
    return cell;
}

TCellType TPgStatement::CellType(int column) const {
    return hasRow_ ? Cell(column).type : TCellType::Null;
}

qint64 TPgStatement::CellInteger(int column) const {
    const TCell c = Cell(column);
    return c.type == TCellType::Float ? qint64(c.real) : c.integer;
}

double TPgStatement::CellFloat(int column) const {
    const TCell c = Cell(column);
    return c.type == TCellType::Integer ? double(c.integer) : c.real;
}

std::string_view TPgStatement::CellBytes(int column) const {
    if (!hasRow_ || PQgetisnull(res_.get(), row_, column)) return {};
    // Numbers as the server wrote them, as the embedded engine gives a number's text.
    if (kinds_[size_t(column)] != TKind::Bytea)
        return std::string_view(PQgetvalue(res_.get(), row_, column),
                                size_t(PQgetlength(res_.get(), row_, column)));
    return Cell(column).bytes;
}

void TPgStatement::WriteRow(TRowStore& store) const {
    // Each cell read once, straight into the store.
    const int n = int(kinds_.size());
    for (int c = 0; c < n; ++c)
        store.PutCell(Cell(c));
}

void TPgStatement::ReadRow(std::vector<TCell>& cells) const {
    const int n = int(kinds_.size());
    cells.resize(size_t(n));
    for (int c = 0; c < n; ++c)
        cells[size_t(c)] = Cell(c);
}
