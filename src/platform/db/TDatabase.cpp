#include "TDatabase.h"

#include "EDatabaseError.h"
#include "TDataSet.h"

#include <algorithm>

namespace {
std::vector<TDatabase*>& Registry() {
    static std::vector<TDatabase*> databases;
    return databases;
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
}

void TDatabase::SetHandle(const QString& engine, void* native) {
    if (Connected()) Close();
    if (!native) return;
    Install(DriverRegistry::Adopt(engine, native, driverName_), true);
}

IDriverConnection& TDatabase::Connection() {
    if (!connection_) Open();
    return *connection_;
}

void TDatabase::StartTransaction() {
    Connection().StartTransaction();
}

void TDatabase::Commit() {
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa para confirmar"));
    connection_->Commit();
}

void TDatabase::Rollback() {
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("Nenhuma transação ativa para desfazer"));
    connection_->Rollback();
}

bool TDatabase::InTransaction() const {
    return connection_ && connection_->InTransaction();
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
