#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// What a connection knows by name: its routines, its tables and views, and its schemas,
// all in Oracle's form (parts joined by dots, unquoted names in upper case). One catalog
// lives as long as the connection's dialect: it is read from the engine once and read
// again only when the engine says its objects changed (a cheap version check before each
// translation) or when a routine the statement calls is not found (routines can be added
// without any version changing).
class TOracleCatalog {
public:
    // An engine that compares names without regard to letter case says so.
    explicit TOracleCatalog(bool ignoreCase = false) : ignoreCase_(ignoreCase) {}
    virtual ~TOracleCatalog() = default;

    // Called once before each translation.
    void Refresh();
    bool IsFunction(const QString& name);
    // A name that can only be a routine (it is called, or stands where a call stands): a
    // miss reads the routines again, once per translation, before it counts.
    bool IsRoutine(const QString& name);
    bool IsTable(const QString& name);
    bool IsSchema(const QString& name);
    // Forgets everything: the next lookup reads the engine again.
    void Reset();

protected:
    struct TNames {
        QSet<QString> functions;
        QSet<QString> tables;
        QSet<QString> schemas;
    };
    // A token that changes whenever tables or schemas may have changed; cheap, since it is
    // asked before every new statement text.
    virtual QByteArray Version() = 0;
    // Loaders fill the sets with names as the engine spells them (upper-cased here when
    // the engine ignores letter case).
    virtual void LoadFunctions(QSet<QString>& into) = 0;
    virtual void LoadObjects(QSet<QString>& tables, QSet<QString>& schemas) = 0;

private:
    void Load();
    QString Key(const QString& name) const { return ignoreCase_ ? name.toUpper() : name; }

    TNames names_;
    QByteArray version_;
    bool ignoreCase_;
    bool loaded_ = false;
    bool functionsReread_ = false; // in this translation
};
