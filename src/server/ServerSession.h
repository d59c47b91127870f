#pragma once

#include "Inconsistency.h"

#include <QString>
#include <QVariant>
#include <vector>

// What the server keeps for one database session (one connection): the package variables
// of the suite's routines. Lives as long as the connection, reached through the user data
// of the routines registered on it, so two connections never share it.
class TServerSession {
public:
    QVariant company;  // QUIRA.PKG_QUIRA.GET_EMPRESA; NULL until set
    QVariant noInsert; // restrictions: NULL until a host sets them
    QVariant noUpdate;
    QVariant noDelete;
    bool nlsParameters = false; // QUIRA.SET_NLS_PARAMETERS ran
    QString role;               // the role enabled by SET ROLE
    QString user;               // the suite user the host named (change history); empty: none
    // Found by a failed operation; kept outside any transaction so that its rollback keeps
    // them, until grava_inconsistencia stores them or zera_inconsistencia drops them.
    std::vector<TInconsistency> pending;
};
