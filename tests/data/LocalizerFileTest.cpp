#include "../support/QStringPrinter.h"
#include "../support/UiTest.h"
#include "data/TDataModule_Library.h"
#include "platform/ui/dialogs/TcxLocalizer.h"

#include <QFile>

// The grid suite's translation file beside the host executable (here: this test program).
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
}
