#include "../support/QStringPrinter.h"
#include "../support/UiTest.h"
#include "data/TDataModule_Library.h"
#include "platform/ui/dialogs/TcxLocalizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The grid suite's translation file beside the host executable (here: this test program),
// or installed.
TEST(LocalizerFile, TheSecondLanguageOfTheFileBesideTheExecutable) {
    const QString path = TDataModule_Library::LocalizerPath();
    struct Case {
        const char* contents; // null: no file
        int language;         // -1: none selected
        bool active;
        bool fails;
    } cases[] = {
        {nullptr, -1, false, false},
        {"[English]\nNoDataToDisplay=<none>\n[Portugues]\nNoDataToDisplay=<nada>\n[Espanol]\n", 1,
         true, false},
        {"[Only]\nNoDataToDisplay=<x>\n", 0, true, false},
        {"; nothing\n", -1, true, false},
        {"[A]\nthis line is no key\n", -1, false, true},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.contents) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        auto* app = new TApplication;
        QStringList errors;
        app->OnException = [&](QObject*, const Exception& e) { errors << e.Message(); };
        auto* module = TDataModule_Library::Create(app);
        ASSERT_NE(module, nullptr); // created all the same
        EXPECT_EQ(module->cxLocalizer->LanguageIndex(), c.language) << c.contents;
        EXPECT_EQ(module->cxLocalizer->Active(), c.active) << c.contents;
        EXPECT_EQ(errors.size(), c.fails ? 1 : 0) << c.contents;
        if (c.fails) {
            EXPECT_TRUE(errors.value(0).contains(QStringLiteral("traducaodevexpress.ini")));
        }
        delete app;
    }
    QFile::remove(path);

    // An installed host finds the file in its installation's data folder (share/quira beside
    // bin/; here beside this test program's folder); a file beside the host still comes
    // first. In this test, not another: the files are shared by the whole program.
    const QString installed =
        QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                            .filePath(QStringLiteral("../share/quira/traducaodevexpress.ini")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    auto write = [](const QString& where) {
        QFile file(where);
        return file.open(QIODevice::WriteOnly) && file.write("[A]\n[B]\n") > 0;
    };
    QFile::remove(path);
    EXPECT_EQ(TDataModule_Library::LocalizerPath(), path); // neither: where one would go
    ASSERT_TRUE(write(installed));
    EXPECT_EQ(TDataModule_Library::LocalizerPath(), installed);
    ASSERT_TRUE(write(path));
    EXPECT_EQ(TDataModule_Library::LocalizerPath(), path);
    QFile::remove(path);
    QFile::remove(installed);
}
