/*
 * Picks the statement list for an update kind, by reference so callers can fill it.
 */
#include "TUpdateSQL.h"

TStringList& TUpdateSQL::SQL(TUpdateKind kind) {
    switch (kind) {
    case TUpdateKind::ukModify:
        return modify_;
    case TUpdateKind::ukInsert:
        return insert_;
    case TUpdateKind::ukDelete:
        break;
    }
    return delete_;
}
