// Test programs run headless, with one application object for the whole run.
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/postgres/oracle/OraclePgDialect.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Engines register explicitly, as a program does: a static library drops self-registration.
    SqliteDriver::Register();
    TOracleDialect::Register();
    PostgresDriver::Register();
    TOraclePgDialect::Register();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
