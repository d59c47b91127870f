/* A host of the Quira suite's modules, in C: opens the suite's database (creating a demo one
 * when the file does not exist), sets the session's company and user, loads the register
 * module, hands it the connection (DBSync), opens the register (Ex_F_Historico) and lets the
 * module go (LibExit). Build against the installed development package:
 *
 *   cc quira_host_example.c -o quira-host-example \
 *      -DQUIRA_MODULE_DIR="\"$(pkg-config --variable=moduledir quira-connection)\"" \
 *      $(pkg-config --cflags --libs quira-connection sqlite3)
 *
 * Run: ./quira-host-example DATABASE [--no-window]  (--no-window hands the session over and
 * stops before the register's window, for a check without a user). */
#include <dlfcn.h>
#include <quira_connection.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

#ifndef QUIRA_MODULE_DIR
#error "Define QUIRA_MODULE_DIR: pkg-config --variable=moduledir quira-connection"
#endif

typedef void (*DBSyncFn)(void*, QuiraConnection*, void*);
typedef void (*ExFHistoricoFn)(void*, unsigned char);
typedef void (*LibExitFn)(void);

/* The company's default, the language and the user's name shown by the module go in the
 * session's hand-over table, which the module reads in DBSync. The example writes them
 * through the embedded engine's own API. */
static int hand_over(QuiraConnection* connection, const char* name, const char* value, int order) {
    sqlite3_stmt* insert = NULL;
    int rc = sqlite3_prepare_v2(connection->native,
                                "insert into \"QUIRA.QUIRA_SESSION\" (NAME, C_VALUE, N_VALUE) "
                                "values ('*BDE*' || ?1, ?2, ?3)",
                                -1, &insert, NULL);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(insert, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, value, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, order);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    if (rc != SQLITE_OK) fprintf(stderr, "%s: %s\n", name, sqlite3_errmsg(connection->native));
    sqlite3_finalize(insert);
    return rc == SQLITE_OK;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "uso: %s BANCO [--no-window]\n", argv[0]);
        return 2;
    }
    char error[512];
    QuiraConnection* connection = NULL;
    if (quira_connection_open(argv[1], QUIRA_OPEN_CREATE | QUIRA_OPEN_DEMO, &connection, error,
                              sizeof error) != QUIRA_OK ||
        quira_connection_set_company(connection, 1, error, sizeof error) != QUIRA_OK ||
        /* The user the register's change history names. */
        quira_connection_set_user(connection, "exemplo", error, sizeof error) != QUIRA_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], error);
        quira_connection_close(connection);
        return 1;
    }
    if (strcmp(connection->driver, QUIRA_ENGINE_SQLITE) != 0 ||
        !hand_over(connection, "LANGUAGE", "1", 1) ||
        !hand_over(connection, "DEFAULT COMPANY", "1", 2) ||
        !hand_over(connection, "USER NAME", "exemplo", 3)) {
        quira_connection_close(connection);
        return 1;
    }

    void* module = dlopen(QUIRA_MODULE_DIR "/libquira_historico.so", RTLD_NOW | RTLD_LOCAL);
    DBSyncFn dbsync = module ? (DBSyncFn)dlsym(module, "DBSync") : NULL;
    ExFHistoricoFn ex_f_historico = module ? (ExFHistoricoFn)dlsym(module, "Ex_F_Historico") : NULL;
    LibExitFn lib_exit = module ? (LibExitFn)dlsym(module, "LibExit") : NULL;
    if (!dbsync || !ex_f_historico || !lib_exit) {
        fprintf(stderr, "módulo: %s\n", dlerror());
        quira_connection_close(connection);
        return 1;
    }
    dbsync(NULL, connection, NULL);
    if (argc < 3 || strcmp(argv[2], "--no-window") != 0) ex_f_historico(NULL, 1); /* waits */
    lib_exit();
    dlclose(module);
    quira_connection_close(connection);
    printf("sessão entregue ao módulo\n");
    return 0;
}
