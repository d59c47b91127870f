#include "PgConnection.h"

#include "PgStatement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <libpq-fe.h>

TPgConnection::TPgConnection(PGconn* conn, bool owned, std::shared_ptr<TPgDialect> dialect)
    : conn_(conn), owned_(owned), backendPid_(PQbackendPID(conn)), dialect_(std::move(dialect)) {}

IDriverConnection::TLink TPgConnection::Link() const {
    if (PQstatus(conn_) == CONNECTION_BAD) return TLink::Lost;
    return PQbackendPID(conn_) == backendPid_ ? TLink::Live : TLink::Renewed;
}

std::unique_ptr<TPgConnection> TPgConnection::Open(const QString& conninfo,
                                                   const QString& dialectName) {
    auto dialect = PgDialects::Create(dialectName);
    // An empty string would connect wherever the environment points: never by accident.
    if (conninfo.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Conexão com o servidor não informada"));
    PgApi::TConnHandle conn;
    try {
        conn = PgApi::Connect(conninfo);
    } catch (const EDatabaseError& e) {
        // The string itself may hold a password: only libpq's text is shown.
        throw EDatabaseError(
            QStringLiteral("Não foi possível conectar ao servidor: %1").arg(e.Message()));
    }
    SetReadRules(conn.get());
    LimitLockWait(conn.get());
    std::unique_ptr<TPgConnection> c(new TPgConnection(conn.release(), true, std::move(dialect)));
    if (c->dialect_) c->dialect_->Attach(c->conn_);
    c->AskReadIdleLimit();
    return c;
}

void TPgConnection::LimitLockWait(PGconn* conn) {
    PgApi::Exec(conn, "SELECT pg_catalog.set_config('lock_timeout', '5s', false) "
                      "WHERE pg_catalog.current_setting('lock_timeout') = '0'");
}

std::unique_ptr<TPgConnection> TPgConnection::Adopt(PGconn* conn, const QString& dialectName) {
    if (!conn) throw EDatabaseError(QStringLiteral("Conexão de banco de dados inválida (nula)"));
    if (PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(QStringLiteral("Conexão de banco de dados inválida: %1")
                                 .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    auto dialect = PgDialects::Create(dialectName);
    SetReadRules(conn);
    std::unique_ptr<TPgConnection> c(new TPgConnection(conn, false, std::move(dialect)));
    if (c->dialect_) c->dialect_->Attach(c->conn_);
    c->AskReadIdleLimit();
    return c;
}

void TPgConnection::SetReadRules(PGconn* conn) {
    // Reported by the server on every change, so a connection already right costs nothing.
    auto is = [conn](const char* name, const char* prefix) {
        const char* v = PQparameterStatus(conn, name);
        return v && QByteArray(v).startsWith(prefix);
    };
    if (PQclientEncoding(conn) != pg_char_to_encoding("UTF8") &&
        PQsetClientEncoding(conn, "UTF8") != 0)
        throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    QByteArray set;
    if (!is("DateStyle", "ISO")) set += "SET DateStyle = ISO, YMD;";
    if (!is("standard_conforming_strings", "on")) set += "SET standard_conforming_strings = on;";
    if (!set.isEmpty()) PgApi::Exec(conn, set);
    UseWorkstationZone(conn);
}

void TPgConnection::UseWorkstationZone(PGconn* conn) {
    // The server's clock (SYSDATE) is read in the session's zone and compared with the
    // workstation's clock, as on the embedded engine: the session takes the workstation's
    // zone, or the cluster's zone would count as a clock difference.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const char* current = PQparameterStatus(conn, "TimeZone");
    if (current && zone == current) return;
    // A zone name is letters, digits and "/_+-" only; anything else is not sent.
    const bool plain = !zone.isEmpty() && std::all_of(zone.begin(), zone.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '+' ||
               c == '-';
    });
    if (plain && PgApi::TryExec(conn, ("SET TimeZone = '" + zone + "'").constData())) return;
    // A zone the server does not know by name: its current distance from UTC.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const QByteArray interval = QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                                    .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                    .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                    .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
    PgApi::Exec(conn, interval);
}

TPgConnection::~TPgConnection() {
    const auto alive = statements_;
    for (TPgStatement* s : alive)
        s->Detach();
    if (owned_) {
        PQfinish(conn_);
        return;
    }
    // A session that is gone took our read transaction and prepared statements with it; a
    // renewed one never had them.
    if (Link() != TLink::Live) return;
    // The host keeps the connection: it gets it back as it gave it, without our read
    // transaction or prepared statements.
    if (readTransaction_) PgApi::TryExec(conn_, "COMMIT");
    QByteArray drop;
    cache_.ForEach(
        [&](const std::shared_ptr<TPgProgram>& program) { drop += Deallocate(*program); });
    if (!drop.isEmpty()) PgApi::TryExec(conn_, drop.constData());
}

void TPgConnection::Unregister(TPgStatement* s) {
    statements_.erase(s);
    cursors_.erase(s);
}

QByteArray TPgConnection::NewName(const char* prefix) {
    // A host and a module may each adopt the same server connection, with a copy of this
    // code apiece: the object's address keeps their statement and cursor names apart.
    return QByteArray(prefix) + QByteArray::number(quintptr(this), 36) + '_' +
           QByteArray::number(++names_);
}

QByteArray TPgConnection::Deallocate(const TPgProgram& program) {
    QByteArray drop;
    for (const auto& part : program.parts)
        if (!part.prepared.isEmpty()) drop += "DEALLOCATE " + part.prepared + ';';
    for (const auto& slot : program.cursors)
        drop += "DEALLOCATE " + slot.prepared + ';';
    return drop;
}

std::shared_ptr<TPgProgram> TPgConnection::Program(const QString& sql) {
    if (const auto* cached = cache_.Find(sql)) return *cached;
    std::vector<TPgStatementText> texts;
    if (dialect_) {
        // The dialect may look names up on the server: its failure must not end open
        // cursors.
        Guarded(nullptr, [&] { texts = dialect_->Translate(sql, conn_); });
    } else {
        texts.push_back({sql, {}});
    }
    auto program = std::make_shared<TPgProgram>();
    program->callerParameters = PgSql::HighestParameter(sql);
    for (const TPgStatementText& t : texts) {
        if (t.sql.contains(QChar(u'\0')))
            throw EDatabaseError(
                QStringLiteral("O comando SQL contém um caractere nulo (NUL) e não foi executado"));
        program->parts.push_back({PgSql::ToServerText(t.sql), t.hiddenValues, {}});
    }
    if (program->parts.empty()) throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    // A program pushed out of the cache leaves the server too, unless a statement still
    // runs it (its names then stay until the connection ends). A failed transaction takes
    // no command, so they stay then as well.
    QByteArray drop;
    for (const auto& old : cache_.Insert(sql, program))
        if (old.use_count() == 1) drop += Deallocate(*old);
    if (!drop.isEmpty() && PQtransactionStatus(conn_) != PQTRANS_INERROR)
        PgApi::TryExec(conn_, drop.constData());
    return program;
}

std::unique_ptr<IDriverStatement> TPgConnection::Prepare(const QString& sql) {
    // A lost connection is said as the statements say it, before any work for the text.
    if (PQstatus(conn_) == CONNECTION_BAD) PgApi::Check(conn_, PgApi::TResult());
    return std::make_unique<TPgStatement>(this, Program(sql));
}

namespace {

// A text[] literal of the names, each quoted.
QByteArray ArrayLiteral(const QStringList& names) {
    QByteArray out = "{";
    for (const QString& n : names) {
        if (out.size() > 1) out += ',';
        QByteArray v = n.toUtf8();
        v.replace("\\", "\\\\");
        v.replace("\"", "\\\"");
        out += '"' + v + '"';
    }
    return out + '}';
}

} // namespace

bool TPgConnection::ReadsOnly(TPgProgram& program) {
    if (program.reads != TPgProgram::TReads::Unknown)
        return program.reads == TPgProgram::TReads::Only;
    bool only = program.parts.size() == 1 && program.parts[0].text.readOnly;
    const QStringList& functions = program.parts[0].text.functions;
    if (only && !functions.isEmpty()) {
        // A routine that is not VOLATILE cannot write (the server refuses it); the
        // server's own routines write nothing that waits for a commit.
        QStringList qualified, plain;
        for (const QString& f : functions)
            (f.contains(QLatin1Char('.')) ? qualified : plain) << f;
        const QByteArray q = ArrayLiteral(qualified), p = ArrayLiteral(plain);
        const char* values[] = {q.constData(), p.constData()};
        Guarded(nullptr, [&] {
            PgApi::TResult res =
                PgApi::Check(conn_, PgApi::TResult(PQexecParams(
                                        conn_,
                                        "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p JOIN "
                                        "pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE "
                                        "p.provolatile = 'v' AND n.nspname <> 'pg_catalog' AND "
                                        "(n.nspname || '.' || p.proname = ANY ($1::text[]) OR "
                                        "(p.proname = ANY ($2::text[]) AND "
                                        "n.nspname = ANY (pg_catalog.current_schemas(false)))))",
                                        2, nullptr, values, nullptr, nullptr, 0)));
            only = PQntuples(res.get()) == 1 && PQgetvalue(res.get(), 0, 0)[0] == 'f';
        });
    }
    program.reads = only ? TPgProgram::TReads::Only : TPgProgram::TReads::MayWrite;
    return only;
}

void TPgConnection::NotifyBeforeWrite() {
    if (inBeforeWrite_ || !BeforeWrite) return;
    inBeforeWrite_ = true;
    try {
        BeforeWrite();
    } catch (...) {
        inBeforeWrite_ = false;
        throw;
    }
    inBeforeWrite_ = false;
}

void TPgConnection::BeforeWriting() {
    NotifyBeforeWrite();
    EndReadTransaction();
}

void TPgConnection::EndReadTransaction() {
    if (!readTransaction_) return;
    // Whatever the layer did not read is read now, so that the results stay whole.
    const auto open = cursors_;
    for (TPgStatement* s : open)
        s->DrainToMemory();
    cursors_.clear();
    readTransaction_ = false;
    // It holds only reads: a failed one has nothing to keep.
    if (PgApi::TransactionState(conn_) == PgApi::TTxState::Failed)
        PgApi::Exec(conn_, "ROLLBACK");
    else
        PgApi::Exec(conn_, "COMMIT");
}

void TPgConnection::AskReadIdleLimit() {
    // The server's limit for an idle transaction, in milliseconds (0: none); asked once, when
    // the connection is taken up.
    readIdleLimit_ = kReadIdleDefault;
    PgApi::TResult ms(PQexec(conn_,
                             "SELECT (extract(epoch FROM pg_catalog.current_setting("
                             "'idle_in_transaction_session_timeout')::interval) * 1000)::bigint"));
    if (ms && PQresultStatus(ms.get()) == PGRES_TUPLES_OK && PQntuples(ms.get()) == 1) {
        const qint64 server = QByteArray(PQgetvalue(ms.get(), 0, 0)).toLongLong();
        if (server > 0) readIdleLimit_ = int(std::clamp<qint64>(server / 2, 100, kReadIdleDefault));
    }
}

void TPgConnection::ReadActivity() {
    if (!QCoreApplication::instance()) return; // no event loop to wait in
    if (!readIdle_) {
        readIdle_ = std::make_unique<QTimer>();
        readIdle_->setSingleShot(true);
        QObject::connect(readIdle_.get(), &QTimer::timeout, [this] {
            if (!readTransaction_) return;
            try {
                EndReadTransaction();
            } catch (const EDatabaseError&) {
                // The connection is gone: the next statement says so.
            }
        });
    }
    readIdle_->start(readIdleLimit_);
}

bool TPgConnection::CursorClosed(TPgStatement* s, const QByteArray& cursor) {
    cursors_.erase(s);
    if (!readTransaction_) return true;
    if (cursors_.empty()) {
        EndReadTransaction();
        return true;
    }
    return cursor.isEmpty() || PgApi::TryExec(conn_, ("CLOSE " + cursor).constData());
}

void TPgConnection::Guarded(TPgStatement* self, const std::function<void()>& work) {
    bool others = false;
    for (TPgStatement* s : cursors_)
        others = others || s != self;
    if (readTransaction_) ReadActivity();
    if (!readTransaction_ || !others) {
        work();
        return;
    }
    PgApi::Exec(conn_, "SAVEPOINT quira_read");
    try {
        work();
    } catch (...) {
        PgApi::TryExec(conn_, "ROLLBACK TO SAVEPOINT quira_read; RELEASE SAVEPOINT quira_read");
        throw;
    }
    PgApi::Exec(conn_, "RELEASE SAVEPOINT quira_read");
}

void TPgConnection::StartTransaction() {
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("Já existe uma transação ativa nesta conexão"));
    BeforeWriting();
    PgApi::Exec(conn_, QByteArray("BEGIN; ") + kCursorSettings);
}

void TPgConnection::Commit() {
    BeforeWriting();
    // The server ends a failed transaction with a rollback even when told to commit: that
    // is a failure, not a commit.
    const bool failed = PgApi::TransactionState(conn_) == PgApi::TTxState::Failed;
    // Lost before the COMMIT left: the server ended the transaction unfinished.
    if (PQstatus(conn_) == CONNECTION_BAD) PgApi::Check(conn_, PgApi::TResult());
    PgApi::TResult res;
    try {
        res = PgApi::Exec(conn_, "COMMIT");
    } catch (const EPgError& e) {
        // Lost while the server committed or not: nobody can tell which, so the save is
        // neither called undone nor repeated; the user looks before saving again.
        if (e.SqlState() != QLatin1String(EPgError::kConnectionFailure)) throw;
        throw EPgError(QStringLiteral("A conexão com o servidor foi perdida durante a "
                                      "confirmação da gravação: não se sabe se ela foi concluída. "
                                      "Confira os dados depois de reabrir a tela antes de gravar "
                                      "de novo. (%1)")
                           .arg(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()),
                       e.SqlState());
    }
    if (failed || QByteArray(PQcmdStatus(res.get())) == "ROLLBACK")
        throw EDatabaseError(QStringLiteral(
            "A transação foi desfeita por causa de um erro anterior; nada foi gravado"));
}

void TPgConnection::Rollback() {
    if (InTransaction()) PgApi::Exec(conn_, "ROLLBACK");
}

bool TPgConnection::InTransaction() const {
    if (readTransaction_) return false;
    const PgApi::TTxState state = PgApi::TransactionState(conn_);
    return state == PgApi::TTxState::InTransaction || state == PgApi::TTxState::Failed;
}
