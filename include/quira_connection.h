/* The connection a host hands to the suite's modules, and the calls that open the suite's
 * database: a file of the embedded engine, or a PostgreSQL server shared by several
 * workstations. C only: the host and a module share no C++ types. */
#ifndef QUIRA_CONNECTION_H
#define QUIRA_CONNECTION_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUIRA_CONNECTION_MAGIC 0x51434E58u /* "QCNX" */
/* Version 2: native is either engine's connection, as driver says. */
#define QUIRA_CONNECTION_VERSION 2u

/* Engines, as driver names them. */
#define QUIRA_ENGINE_SQLITE "SQLITE"         /* native is a struct sqlite3* */
#define QUIRA_ENGINE_POSTGRESQL "POSTGRESQL" /* native is a libpq PGconn* */

typedef struct QuiraConnection {
    uint32_t magic;   /* QUIRA_CONNECTION_MAGIC */
    uint32_t version; /* QUIRA_CONNECTION_VERSION */
    char driver[16];  /* engine of native, NUL-terminated: QUIRA_ENGINE_SQLITE or _POSTGRESQL */
    void* native;     /* the open connection, its session set up for the suite */
} QuiraConnection;

/* Flags of quira_connection_open. */
#define QUIRA_OPEN_CREATE 1 /* create the database when the path does not exist */
#define QUIRA_OPEN_DEMO 2   /* with QUIRA_OPEN_CREATE: fill a new database with demo data */

/* Results: 0 success; otherwise non-zero with a message (UTF-8, cut to error_size bytes
 * including the final NUL) in error when error is not NULL. */
#define QUIRA_OK 0
#define QUIRA_ERROR 1

/* Opens the suite database at path (UTF-8), or creates it as flags ask. A path that starts
 * with postgresql:// or postgres://, or that is a list of key=value settings ("host=...
 * dbname=..."), is a PostgreSQL connection string: the password comes from the string, from
 * PGPASSWORD or from ~/.pgpass. Creating the suite's objects on a server needs a superuser
 * and leaves existing data as it was (objects of an older version are upgraded). A file or
 * a server database that is no suite database, or a file that cannot be written, is
 * refused and left as it was. The session of the new connection starts with no company, no
 * restrictions and no role. */
int quira_connection_open(const char* path, int flags, QuiraConnection** connection, char* error,
                          size_t error_size);
/* Closes the connection and frees the struct; NULL is allowed. */
void quira_connection_close(QuiraConnection* connection);

/* Connects a connection that the server ended (a restart, the network: its statements fail
 * with "A conexão com o servidor foi perdida...") again, with the settings it was opened
 * with; a connection that still works is left as it is. native keeps its value: a module
 * bound to the handle notices the new session at its next statement and binds to it again.
 * The new session starts as after quira_connection_open (no company, restrictions or role):
 * whoever set them sets them again (a module restores what it saw when it was bound). An
 * error means the server did not take the connection yet; the call may be repeated. A
 * file of the embedded engine is never lost: nothing to do. */
int quira_connection_reconnect(QuiraConnection* connection, char* error, size_t error_size);

/* The session's current company (QUIRA.PKG_QUIRA.GET_EMPRESA). */
int quira_connection_set_company(QuiraConnection* connection, double company, char* error,
                                 size_t error_size);
/* The session's restrictions (get_NO_INSERT, get_NO_UPDATE, get_NO_DELETE): 1 forbids,
 * 0 allows, a negative value leaves the restriction NULL. */
int quira_connection_set_restrictions(QuiraConnection* connection, int no_insert, int no_update,
                                      int no_delete, char* error, size_t error_size);
/* The session's suite user (UTF-8), whom the register's change history names beside the
 * database login; NULL or empty leaves the session with the login alone. */
int quira_connection_set_user(QuiraConnection* connection, const char* user, char* error,
                              size_t error_size);
/* The server clock: SYSDATE is the machine's clock plus this many seconds. Stored in the
 * database, so that every connection to it agrees. */
int quira_connection_set_clock_offset(QuiraConnection* connection, double seconds, char* error,
                                      size_t error_size);
/* Sets (or, with a NULL or empty password, removes) the password of a database role; it is
 * stored salted and hashed, never in the clear. */
int quira_connection_set_role_password(QuiraConnection* connection, const char* role,
                                       const char* password, char* error, size_t error_size);

/* Whether a pointer handed over by a host is a connection of this version. */
static inline int quira_connection_valid(const QuiraConnection* connection) {
    return connection != NULL && connection->magic == QUIRA_CONNECTION_MAGIC &&
           connection->version == QUIRA_CONNECTION_VERSION &&
           (strncmp(connection->driver, QUIRA_ENGINE_SQLITE, sizeof connection->driver) == 0 ||
            strncmp(connection->driver, QUIRA_ENGINE_POSTGRESQL, sizeof connection->driver) == 0) &&
           connection->native != NULL;
}

#ifdef __cplusplus
}
#endif

#endif
