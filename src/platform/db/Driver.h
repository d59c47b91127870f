#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// The small interface between the data-access layer and a database engine.

class TRowStore;

enum class TCellType { Null, Integer, Float, Text, Blob };

// One cell of the current row as the engine holds it; bytes stay valid until the next move.
struct TCell {
    TCellType type = TCellType::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view bytes;
};

// One prepared statement (or, after dialect translation, a short program of statements
// of which the last one may return rows). Parameters are numbered as ?N in the text.
class IDriverStatement {
public:
    virtual ~IDriverStatement() = default;

    virtual void Bind(int number, const QVariant& value) = 0;
    // Runs the statement up to its first row (or to its end when it returns none).
    virtual void Execute() = 0;
    // True while the current position holds a row. Execute() positions on the first one.
    virtual bool HasRow() const = 0;
    // Moves to the next row; false at the end.
    virtual bool Next() = 0;
    virtual int RowsAffected() const = 0;

    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int column) const = 0;
    virtual QString ColumnDeclaredType(int column) const = 0;

    virtual TCellType CellType(int column) const = 0;
    virtual qint64 CellInteger(int column) const = 0;
    virtual double CellFloat(int column) const = 0;
    // UTF-8 text or raw bytes of a cell; valid until the next move.
    virtual std::string_view CellBytes(int column) const = 0;
    // The whole current row at once.
    virtual void ReadRow(std::vector<TCell>& cells) const = 0;
    // Puts the current row's cells into the store, in column order, between the store's
    // BeginRow and EndRow (the fast path for fetching: one pass, no copy in between). The
    // default writes the cells ReadRow gives.
    virtual void WriteRow(TRowStore& store) const;
};

class IDriverConnection {
public:
    virtual ~IDriverConnection() = default;

    // Engine name ("SQLITE") and the native handle that a host hands over.
    virtual QString Engine() const = 0;
    virtual void* NativeHandle() const = 0;

    virtual std::unique_ptr<IDriverStatement> Prepare(const QString& sql) = 0;

    // Whether the session this object set up still serves it. Lost: the server ended it (a
    // restart, the network) and the handle is down. Renewed: the handle was connected again,
    // to a new session that this object did not set up (its prepared statements, cursors and
    // settings are not there). An engine whose handle cannot go away is always Live.
    enum class TLink { Live, Lost, Renewed };
    virtual TLink Link() const { return TLink::Live; }

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // What else makes two stored values equal on this engine, as an SQL condition to add to
    // "a = b" (or empty): an engine that keeps dates as text in more than one form compares
    // them as moments too. The layer's check against lost updates asks for it.
    virtual QString AlsoEqual(const QString& /*a*/, const QString& /*b*/) const { return {}; }

    // What makes a SELECT lock the rows it reads until the transaction ends (" FOR UPDATE"),
    // on an engine that locks rows one by one; empty on an engine whose transaction takes the
    // write lock of the whole database when it starts. The lost-update check reads the row
    // it is about to write with it, so that a change another session commits while the save
    // waits for the row is seen by the check instead of being overwritten.
    virtual QString LockRowsClause() const { return {}; }

    // Called before a statement that writes runs, so that partly read result sets on the
    // same connection can finish reading first (the engine gives no isolation between a
    // connection's own reads and writes).
    std::function<void()> BeforeWrite;
};

// How connections are made: by engine name, from a parameter list or by adopting a
// native handle that a host opened.
using TConnectFunction =
    std::function<std::unique_ptr<IDriverConnection>(const QString& path, const QString& dialect)>;
using TAdoptFunction =
    std::function<std::unique_ptr<IDriverConnection>(void* native, const QString& dialect)>;

// The data layer knows no engine: each registers itself here from its own library, through
// an explicit call of the program that wants it.
namespace DriverRegistry {
void RegisterEngine(const QString& engine, TConnectFunction connect, TAdoptFunction adopt);
bool HasEngine(const QString& engine);
std::unique_ptr<IDriverConnection> Connect(const QString& engine, const QString& path,
                                           const QString& dialect);
std::unique_ptr<IDriverConnection> Adopt(const QString& engine, void* native,
                                         const QString& dialect);
} // namespace DriverRegistry
