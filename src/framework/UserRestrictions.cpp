/*
 * Fetches three flags in one row from the database session and turns them into booleans.
 */
#include "UserRestrictions.h"

#include "data/U_QUIRA.h"
#include "platform/db/TQuery.h"

TUserRestrictions LeRestricoes() {
    // NVL turns a null flag into 0, so it reads as no restriction. DUAL yields one row, so no row
    // loop is needed.
    auto q = NovaQuery(QStringLiteral("SELECT NVL(quira.pkg_quira.get_NO_INSERT,0) NO_INSERT, "
                                      "NVL(quira.pkg_quira.get_NO_UPDATE,0) NO_UPDATE, "
                                      "NVL(quira.pkg_quira.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q->Open();
    auto restricts = [&q](const char* column) {
        return q->FieldByName(QString::fromLatin1(column))->AsInteger() == 1;
    };
    TUserRestrictions r;
    r.NO_Insert = restricts("NO_INSERT");
    r.NO_Update = restricts("NO_UPDATE");
    r.NO_Delete = restricts("NO_DELETE");
    return r;
}
