#pragma once

#include <QMap>
#include <QString>
#include <functional>

// How the change history shows one column of the register: under the title the register's
// screens give it, with the texts they give its stored values.
struct TAuditColumn {
    QString title;
    QMap<QString, QString> values; // a stored value's text (D: Débito); other values as stored
    bool entryKey = false;         // an entry's key, shown as that entry's code
};
// By column name (DESCRICAO). A column left out (the entry's own key) is not shown.
using TAuditColumns = QMap<QString, TAuditColumn>;

namespace AuditChanges {

// The changed columns of a record (its JSON list of {"c": column, "o": old, "n": new}) as
// "Title: old → new", joined by "; ". An insert (I) lists the new values and a delete (D)
// the last ones; in a change a NULL side reads "—". entryCode gives an entry's code for
// its key.
QString Describe(const QString& json, const QString& operation, const TAuditColumns& columns,
                 const std::function<QString(const QString& key)>& entryCode);

} // namespace AuditChanges
