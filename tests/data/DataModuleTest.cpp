/*
 * These tests let the data module open its own connection to a fresh demo database, and check what
 * happens on the way in. SetUp stores a role password in the database, offers the same one through
 * the environment and creates the module, but does not connect. The first query, usually
 * EmpresaAtual, opens the connection and so runs the role and company steps. Tests change the
 * environment, the settings file or the parameters before that query, and close the database when
 * a new connect is needed.
 */
#include "../support/QStringPrinter.h"
#include "../support/SuiteEngines.h"
#include "../support/TempFolder.h"
#include "../support/UiTest.h"
#include "data/TDataModule_Library.h"
#include "data/U_QUIRA.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "quira_connection.h"
#include "server/QuiraEngine.h"

#include <QDir>
#include <QFile>

// The data module connecting by itself (no host handle): its after-connect step enables
// the role with the configured password and sets the company from "DEFAULT COMPANY".
class DataModuleTest : public UiTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        QuiraEngine::Register();
        QString reason;
        path_ = SuiteEngines::NewDemoDatabase(GetParam(), folder_, reason);
        // Without a demo database for this engine the test is skipped here, before db_ is set;
        // TearDown still runs, so it must not use db_.
        if (path_.isEmpty()) GTEST_SKIP() << reason.toStdString();
        QuiraConnection* c = nullptr;
        char error[256] = "";
        ASSERT_EQ(quira_connection_open(path_.toUtf8().constData(),
                                        SuiteEngines::OpenFlags(GetParam()), &c, error,
                                        sizeof error),
                  QUIRA_OK)
            << error;
        // A separate short connection stores the password in the database, and is closed before
        // the module gets to open the same path. The blanks and quotes in it check that the module
        // passes such characters on intact.
        ASSERT_EQ(quira_connection_set_role_password(c, "QUIRA_USER", "s3gr3d0 c0m \"aspas\"",
                                                     error, sizeof error),
                  QUIRA_OK)
            << error;
        quira_connection_close(c);
        // A role name inherited from the caller's environment would send the module to a role
        // other than the one just given a password.
        qunsetenv("QUIRA_ROLE_NAME");
        qputenv("QUIRA_ROLE_PASSWORD", "s3gr3d0 c0m \"aspas\"");
        DataModule_Library = TDataModule_Library::Create(app_);
        db_ = DataModule_Library->Database1;
        db_->Params().SetText(QStringLiteral("ENGINE=QUIRA\nPATH=") + path_ + QStringLiteral("\n"));
    }
    void TearDown() override {
        qunsetenv("QUIRA_ROLE_PASSWORD");
        UiTest::TearDown();
    }

    TempFolder folder_;
    QString path_;
    TDatabase* db_ = nullptr;
};

TEST_P(DataModuleTest, ComponentsAreNamedAndSetAsTheScreensExpect) {
    EXPECT_EQ(app_->findChild<QObject*>(QStringLiteral("DataModule_Library")), DataModule_Library);
    EXPECT_EQ(app_->findChild<TDatabase*>(QStringLiteral("Database1")), db_);
    // The database is looked up by two different names: its object name, Database1, and the name
    // it is registered under, data_base.
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("data_base")), db_);
    EXPECT_EQ(db_->property("DriverName").toString(), QStringLiteral("ORACLE"));
    EXPECT_FALSE(db_->property("LoginPrompt").toBool());
    auto* languages =
        app_->findChild<TLanguageDispatcher*>(QStringLiteral("siLangDispatcher_Main"));
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->ActiveLanguage(), 1);
    EXPECT_EQ(languages->LangNames(), (QStringList{"Portuguese", "Spanish", "English"}));
}

TEST_P(DataModuleTest, ConnectingByItselfEnablesTheRoleAndTheDefaultCompany) {
    // The key is written in small letters on purpose: it must still be found, and the company
    // becomes 2.
    db_->Params().Add(QStringLiteral("default company=2"));
    EXPECT_EQ(EmpresaAtual().toInt(), 2); // the first query connects
    EXPECT_FALSE(db_->Bound());
    DataModule_Library->SetEmpresa(1);
    EXPECT_EQ(EmpresaAtual().toInt(), 1);

    // Parameters are read while connecting, so the database is closed first; the next query then
    // connects again with the new text.
    db_->Close();
    db_->Params().SetText(QStringLiteral("ENGINE=QUIRA\nPATH=") + path_ +
                          QStringLiteral("\nDEFAULT COMPANY=x\n"));
    EXPECT_EQ(EmpresaAtual().toInt(), 1); // not a number: company 1
}

TEST_P(DataModuleTest, AMissingOrWrongPasswordFailsTheConnectClearly) {
    qunsetenv("QUIRA_ROLE_PASSWORD");
    // The folder is not created in this test, so a settings file of the user running the tests
    // can't supply a password.
    qputenv("XDG_CONFIG_HOME", folder_.Path(QStringLiteral("config")).toUtf8()); // no settings file
    try {
        EmpresaAtual();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("QUIRA_ROLE_PASSWORD"))) << e.Message();
    }
    // A failed role step must leave the database disconnected. The next query then tries the whole
    // connect again, which is why no Close is needed between the attempts.
    EXPECT_FALSE(db_->Connected());

    qputenv("QUIRA_ROLE_PASSWORD", "errada");
    try {
        EmpresaAtual();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ORA-01979"))) << e.Message();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("errada"))); // never shown
    }
    EXPECT_FALSE(db_->Connected());

    // The password is right this time, so the failure comes from the role name alone.
    qputenv("QUIRA_ROLE_NAME", "QUIRA_USER; DROP");
    qputenv("QUIRA_ROLE_PASSWORD", "s3gr3d0 c0m \"aspas\"");
    EXPECT_THROW(EmpresaAtual(), EDatabaseError);
    qunsetenv("QUIRA_ROLE_NAME");
    qunsetenv("XDG_CONFIG_HOME");
}

// The settings file route: each password, written as the text after the first '=' of its
// line, enables the role; a file that others can read is refused.
TEST_P(DataModuleTest, TheSettingsFileGivesThePasswordExactlyAsWritten) {
    qunsetenv("QUIRA_ROLE_PASSWORD");
    const QString config = folder_.Path(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/quira")));
    QFile file(config + QStringLiteral("/quira/historico.conf"));
    // The decoy password under [other] proves that only the [database] section counts. Permissions
    // are set again after each write, so every case starts from a known mode.
    auto write = [&](const QByteArray& password, QFileDevice::Permissions permissions) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("; module settings\n[other]\nrole_password=not this one\n[database]\n"
                   "role_name = QUIRA_USER\nrole_password=" +
                   password + "\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    };
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Each entry holds something an ini reader might alter: QSettings, for one, would split at
    // commas and interpret backslashes. With x=y=z the line holds three '=' signs, and only the
    // first one separates, leaving x=y=z whole.
    const char* passwords[] = {"a,b,c",      "semi;colon",   "back\\slash\\n", "  blanks  ",
                               "\"quoted\"", "'single'",     "x=y=z",          "#not a comment",
                               "[bracket]",  "acentuação çÇ"};
    for (const char* password : passwords) {
        char error[256] = "";
        QuiraConnection* c = nullptr;
        ASSERT_EQ(quira_connection_open(path_.toUtf8().constData(), 0, &c, error, sizeof error),
                  QUIRA_OK);
        // The database and the file get the same password in each round, so a connect succeeds
        // only if the file's text was read unchanged.
        ASSERT_EQ(
            quira_connection_set_role_password(c, "QUIRA_USER", password, error, sizeof error),
            QUIRA_OK)
            << error;
        quira_connection_close(c);
        write(QByteArray(password), ownerOnly);
        // Closing forces a new connect; an open session would answer without reading the file
        // again.
        db_->Close();
        EXPECT_NO_THROW(EmpresaAtual()) << password;
    }

    // Readable by the group or by everyone: refused, with the way out named.
    for (QFileDevice::Permissions loose :
         {ownerOnly | QFileDevice::ReadGroup, ownerOnly | QFileDevice::ReadOther}) {
        // This is the last password of the loop above, so it is still the valid one and only the
        // file's mode can cause the refusal.
        write("acentuação çÇ", loose);
        db_->Close();
        try {
            EmpresaAtual();
            // A plain failure is recorded without leaving the test, so the second mode is still
            // tried.
            ADD_FAILURE() << "a file others can read was used";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("chmod 600"))) << e.Message();
            EXPECT_FALSE(e.Message().contains(QLatin1String("acentua"))); // never shown
        }
        EXPECT_FALSE(db_->Connected());
    }
    qunsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(Engines, DataModuleTest, SuiteEngines::Both(), SuiteEngines::Name);
