#include "TDatabase.h"

#include "EDatabaseError.h"
#include "TDataSet.h"

#include <QScopeGuard>
#include <algorithm>

namespace {
std::vector<TDatabase*>& Registry() {
    static std::vector<TDatabase*> databases;
    return databases;
}
// The caller's transaction went with the session before it committed.
EDatabaseError LostTransaction() {
    return EDatabaseError(
        QStringLiteral("A conexão com o servidor foi perdida durante a gravação; nada dela foi "
                       "gravado. Os valores digitados continuam na tela: grave de novo."));
}
} // namespace

TDatabase::TDatabase(QObject* owner) : QObject(owner) {
    Registry().push_back(this);
}

TDatabase::~TDatabase() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    CloseDataSets();
    connection_.reset();
}

void TDatabase::SetDatabaseName(const QString& name) {
    databaseName_ = name;
}

TDatabase* TDatabase::FindDatabase(const QString& alias) {
    for (TDatabase* db : Registry())
        if (db->DatabaseName().compare(alias, Qt::CaseInsensitive) == 0) return db;
    return nullptr;
}

void TDatabase::Install(std::unique_ptr<IDriverConnection> connection, bool adopted) {
    connection_ = std::move(connection);
    adopted_ = adopted;
    // The engine does not isolate a connection's reads from its own writes: before a write,
    // open results on this connection finish with their cursors (see BeforeConnectionWrite).
    connection_->BeforeWrite = [this] {
        const auto sets = dataSets_;
        for (const auto& ds : sets)
            if (ds && ds->Active()) ds->BeforeConnectionWrite();
    };
}

void TDatabase::Open() {
    if (Connected()) return;
    const QString engine = params_.Values(QStringLiteral("ENGINE")).trimmed();
    const QString path = params_.Values(QStringLiteral("PATH")).trimmed();
    Install(DriverRegistry::Connect(engine.isEmpty() ? QStringLiteral("SQLITE") : engine, path,
                                    driverName_),
            false);
    try {
        if (AfterConnect) AfterConnect(this);
    } catch (...) {
        connection_.reset();
        throw;
    }
}

void TDatabase::CloseDataSets() {
    const auto sets = dataSets_;
    for (const auto& ds : sets)
        if (ds) ds->Close();
    dataSets_.clear();
}

void TDatabase::Close() {
    CloseDataSets();
    connection_.reset();
    adopted_ = false;
    transactionOpen_ = false;
}

void TDatabase::SetHandle(const QString& engine, void* native) {
    if (Connected()) Close();
    restorePending_ = false;
    if (!native) return;
    Install(DriverRegistry::Adopt(engine, native, driverName_), true);
    engine_ = engine;
}

bool TDatabase::Lost() const {
    return connection_ && connection_->Link() == IDriverConnection::TLink::Lost;
}

IDriverConnection& TDatabase::Connection() {
    if (!connection_) Open();
    if (!reconnecting_ &&
        (restorePending_ || connection_->Link() != IDriverConnection::TLink::Live)) {
        // The caller's transaction went with the session: none of its statements may run on
        // a new one (they would stand alone, committed each by itself). It fails until the
        // caller rolls it back; nothing of it was committed.
        if (transactionOpen_) throw LostTransaction();
        Reconnect();
    }
    return *connection_;
}

// A connection whose session the server ended is connected again here, before the next
// statement runs, and never in the middle of one: the statement or transaction that met the
// loss has failed and said so, and nothing of it is run again. Inside a transaction the
// session took the uncommitted work with it, and a COMMIT under way may or may not have
// taken effect: replaying either could write twice or write what the user was told failed.
// Only a read outside any transaction, which cannot have changed anything, may be run again
// by its caller once this has connected.
void TDatabase::Reconnect() {
    reconnecting_ = true;
    const auto done = qScopeGuard([this] { reconnecting_ = false; });
    if (!adopted_) {
        // Our own connection: made anew from the parameters, and AfterConnect sets the
        // session up as at the start. Until that works there is no connection.
        connection_.reset();
        Open();
        return;
    }
    void* native = connection_->NativeHandle();
    if (connection_->Link() == IDriverConnection::TLink::Lost) {
        // Still down: only the host's way can connect it (without one, the statement says
        // the connection was lost).
        if (!ReconnectHandle) return;
        native = ReconnectHandle(this);
    }
    if (connection_->Link() != IDriverConnection::TLink::Live) {
        // The handle serves a new session: bound again, since what the old object prepared
        // is not there. Open results keep the rows they read.
        auto renewed = DriverRegistry::Adopt(engine_, native, driverName_);
        connection_.reset();
        Install(std::move(renewed), true);
        restorePending_ = true;
    }
    if (restorePending_ && AfterReconnect) AfterReconnect(this);
    restorePending_ = false;
}

void TDatabase::StartTransaction() {
    Connection().StartTransaction();
    transactionOpen_ = true;
}

void TDatabase::Commit() {
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa para confirmar"));
    transactionOpen_ = false;
    // A new session on the handle never saw the transaction: its COMMIT would say nothing.
    if (connection_->Link() == IDriverConnection::TLink::Renewed) throw LostTransaction();
    connection_->Commit();
}

void TDatabase::Rollback() {
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa para desfazer"));
    transactionOpen_ = false;
    // A session that is gone rolled it back itself.
    if (connection_->Link() == IDriverConnection::TLink::Live) connection_->Rollback();
}

bool TDatabase::InTransaction() const {
    if (!connection_) return false;
    // Until the caller ends it, a transaction the server ended with its session stays open
    // here, so that the caller rolls it back rather than going on with it.
    if (transactionOpen_ && connection_->Link() != IDriverConnection::TLink::Live) return true;
    return connection_->InTransaction();
}

void TDatabase::RegisterDataSet(TDataSet* dataSet) {
    for (const auto& ds : dataSets_)
        if (ds == dataSet) return;
    dataSets_.erase(std::remove_if(dataSets_.begin(), dataSets_.end(),
                                   [](const QPointer<TDataSet>& p) { return p.isNull(); }),
                    dataSets_.end());
    dataSets_.push_back(dataSet);
}

void TDatabase::UnregisterDataSet(TDataSet* dataSet) {
    dataSets_.erase(std::remove_if(dataSets_.begin(), dataSets_.end(),
                                   [dataSet](const QPointer<TDataSet>& p) {
                                       return p.isNull() || p == dataSet;
                                   }),
                    dataSets_.end());
}
