#pragma once

#include "Driver.h"
#include "platform/base/TStringList.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;

// The database component: a connection known to queries by its alias name. It either
// adopts a connection that a host opened (no login, no after-connect step) or connects by
// itself from its parameter list and then runs its after-connect handler.
class TDatabase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(QStringList Params READ ParamLines WRITE SetParamLines)
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(bool Bound READ Bound)

public:
    explicit TDatabase(QObject* owner = nullptr);
    ~TDatabase() override;

    // Alias by which queries name this database (matched without regard to case).
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    // The SQL dialect the system speaks over the connection ("ORACLE").
    QString DriverName() const { return driverName_; }
    void SetDriverName(const QString& name) { driverName_ = name; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool on) { loginPrompt_ = on; }
    QString SessionName() const { return sessionName_; }
    void SetSessionName(const QString& name) { sessionName_ = name; }

    // NAME=VALUE lines. A connection made by the component itself reads ENGINE (default
    // SQLITE) and PATH from them.
    TStringList& Params() { return params_; }
    QStringList ParamLines() const { return params_.Items(); }
    void SetParamLines(const QStringList& lines) { params_.Assign(lines); }

    std::function<void(TDatabase*)> AfterConnect;
    // A host's connection whose session the server ended: connects the host's handle again
    // (the host's own way) and gives the native handle to adopt. Without it, the lost
    // connection stays lost.
    std::function<void*(TDatabase*)> ReconnectHandle;
    // Runs once a host's connection serves a new session (reconnected here or by the host),
    // to set the session up as it was: company, restrictions, role. A failure leaves it to
    // run again before the next statement. A connection of the component's own runs
    // AfterConnect instead.
    std::function<void(TDatabase*)> AfterReconnect;

    bool Connected() const { return connection_ != nullptr; }
    bool Bound() const { return Connected() && adopted_; }
    // The server ended the connection's session and it has not been connected again yet:
    // nothing should be asked of it (the next statement connects first).
    bool Lost() const;
    // Connects from the parameter list (nothing when connected) and runs AfterConnect; a
    // failure there closes the connection again and passes on.
    void Open();
    // Closes every dataset that uses this database, then the connection (an adopted one
    // stays open for its host).
    void Close();
    void CloseDataSets();

    // Adopts a host's open connection (closing any current one first); a null handle only
    // unbinds.
    void SetHandle(const QString& engine, void* native);
    void* Handle() const { return connection_ ? connection_->NativeHandle() : nullptr; }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The live connection, connecting by itself when nothing is bound, and connecting again
    // (see Reconnect) when the server ended its session.
    IDriverConnection& Connection();

    // Datasets register while they are open on this database.
    void RegisterDataSet(TDataSet* dataSet);
    void UnregisterDataSet(TDataSet* dataSet);

    // The database whose alias is the name, letter case ignored; null when none.
    static TDatabase* FindDatabase(const QString& alias);

private:
    void Install(std::unique_ptr<IDriverConnection> connection, bool adopted);
    void Reconnect();

    QString databaseName_;
    QString driverName_;
    QString sessionName_ = QStringLiteral("Default");
    bool loginPrompt_ = false;
    TStringList params_;
    std::unique_ptr<IDriverConnection> connection_;
    bool adopted_ = false;
    QString engine_;               // of the adopted handle
    bool reconnecting_ = false;    // the session is being set up again: its statements run
    bool restorePending_ = false;  // AfterReconnect failed: it runs again first
    bool transactionOpen_ = false; // started here and not yet committed or rolled back
    std::vector<QPointer<TDataSet>> dataSets_;
};
