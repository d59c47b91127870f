/*
 * Checks that captions, hints and messages kept in a form's translation table follow the active
 * language. A form fills its table in its constructor, a derived form adds to the same table or
 * replaces entries, and the dispatcher made in SetUp passes a language change on to the open
 * forms. Where a language has no text of its own, the Portuguese one is shown. The last test
 * extends the mechanism with an applier, a function that puts a text into a kind of control the
 * table does not handle by itself.
 */
#include "../../support/UiTest.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/forms/TForm.h"

#include <QTableWidget>

namespace {

// A base form with its table, and a derived one that adds to it and changes an entry.
class BaseForm : public TForm {
public:
    BaseForm() {
        setObjectName(QStringLiteral("F_EntryGrid5"));
        SetCaption(QStringLiteral("EntryGrid5"));
        B_Novo = new TSpeedButton(this, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
        B_Grava = new TSpeedButton(this, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
        B_Pesquisa =
            new TSpeedButton(this, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"));
        auto* menu = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
        Novo1 = menu->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
        Label1 = new TLabel(this, QStringLiteral("Label1"), QStringLiteral("Descrição"));
        siLang = new TTranslation(this, QStringLiteral("siLang_F_EntryGrid5"));
        // The texts come in the order Portuguese, Spanish, English, and the later ones may be left
        // out: "B_Grava" below has Portuguese alone and so reads "&Grava" in all three languages.
        siLang->AddCaption(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                           QStringLiteral("&Nuevo"), QStringLiteral("&New"));
        siLang->AddHint(QStringLiteral("B_Novo"), QStringLiteral("Cria um novo registro"));
        siLang->AddCaption(QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
        siLang->AddCaption(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"),
                           QStringLiteral("&Busca"));
        siLang->AddCaption(QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                           QStringLiteral("&Nuevo"), QStringLiteral("&New"));
        siLang->AddMessage(QStringLiteral("IDS_0"), QStringLiteral("Listagem "),
                           QStringLiteral("Listado"), QStringLiteral("Report"));
    }
    TSpeedButton* B_Novo;
    TSpeedButton* B_Grava;
    TSpeedButton* B_Pesquisa;
    TMenuItem* Novo1;
    TLabel* Label1;
    TTranslation* siLang;
};

class DerivedForm : public BaseForm {
public:
    DerivedForm() {
        setObjectName(QStringLiteral("F_Historico"));
        // An empty component name stands for the form itself, so this entry sets the window's
        // caption. It has no English text, which is why English shows the Portuguese one.
        siLang->AddCaption(QString(), QStringLiteral("Histórico"), QStringLiteral("Histórico"));
        siLang->AddCaption(QStringLiteral("Label1"), QStringLiteral("Descrição"),
                           QStringLiteral("Descripción"), QStringLiteral("Description"));
        // Replaces the base form's entry as a whole rather than merging with it: the empty Spanish
        // text makes Spanish fall back to "&Novo", not to the base's "&Nuevo", and English becomes
        // "&Add".
        siLang->AddCaption(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), {},
                           QStringLiteral("&Add"));
        siLang->AddMessage(QStringLiteral("IDS_16"), QStringLiteral("Favor informe "));
    }
};

} // namespace

class TranslationTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Made before any form, because a form takes the active language at its creation.
        dispatcher_ = new TLanguageDispatcher(app_, QStringLiteral("siLangDispatcher_Main"));
    }
    TLanguageDispatcher* dispatcher_ = nullptr;
};

TEST_F(TranslationTest, SwitchingTheLanguageRetranslatesAnOpenFormWithPortugueseFallback) {
    auto* form = TForm::Create<DerivedForm>();
    form->Show();
    struct Case {
        int language;
        const char* caption;
        const char* novo;
        const char* grava;
        const char* pesquisa;
        const char* label;
        const char* ids0;
    };
    // English comes twice, the second time after Portuguese, to show that switching back loses no
    // translation.
    const Case cases[] = {
        {lgSpanish, "Histórico", "&Novo", "&Grava", "&Busca", "Descripción", "Listado"},
        {lgEnglish, "Histórico", "&Add", "&Grava", "&Pesquisa", "Description", "Report"},
        {lgPortuguese, "Histórico", "&Novo", "&Grava", "&Pesquisa", "Descrição", "Listagem "},
        {lgEnglish, "Histórico", "&Add", "&Grava", "&Pesquisa", "Description", "Report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher_->setProperty("ActiveLanguage", c.language); // a published setting
        EXPECT_EQ(form->siLang->Language(), c.language);
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->B_Novo->Caption(), QString::fromUtf8(c.novo));
        EXPECT_EQ(form->B_Grava->Caption(), QString::fromUtf8(c.grava));
        EXPECT_EQ(form->B_Pesquisa->Caption(), QString::fromUtf8(c.pesquisa));
        EXPECT_EQ(form->Label1->Caption(), QString::fromUtf8(c.label));
        // The menu item keeps the base form's entry, so its Spanish is "&Nuevo" while the button
        // "B_Novo", replaced in the derived form, reads "&Novo".
        EXPECT_EQ(form->Novo1->Caption(), c.language == lgSpanish   ? "&Nuevo"
                                          : c.language == lgEnglish ? "&New"
                                                                    : "&Novo");
        EXPECT_EQ(form->siLang->GetText(QStringLiteral("IDS_0")), QString::fromUtf8(c.ids0));
        EXPECT_EQ(form->siLang->GetText(QStringLiteral("IDS_16")),
                  QStringLiteral("Favor informe "));
        EXPECT_EQ(form->B_Novo->Hint(), QStringLiteral("Cria um novo registro"));
    }
    EXPECT_TRUE(form->siLang->GetText(QStringLiteral("IDS_99")).isEmpty());
}

TEST_F(TranslationTest, LanguageNumbersOutsideTheRangeChangeNothing) {
    EXPECT_EQ(dispatcher_->LangNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    dispatcher_->SetActiveLanguage(lgEnglish);
    auto* form = TForm::Create<BaseForm>(); // takes the active language when created
    EXPECT_EQ(form->B_Novo->Caption(), QStringLiteral("&New"));
    // The numbers just below and just above the three languages, and a negative one. Both the
    // dispatcher and the form's own table must ignore them and stay in English.
    for (int bad : {0, 4, -1}) {
        dispatcher_->SetActiveLanguage(bad);
        form->siLang->SetLanguage(bad);
        EXPECT_EQ(dispatcher_->ActiveLanguage(), lgEnglish);
        EXPECT_EQ(form->siLang->Language(), lgEnglish);
        EXPECT_EQ(form->B_Novo->Caption(), QStringLiteral("&New"));
    }
}

TEST_F(TranslationTest, GridsPlugTheirColumnTitlesIn) {
    // The applier returns false for what is not a grid column, leaving that text to others. For
    // "Columns.1.Title" the part after the first dot gives column 1; the table widget takes
    // ownership of the new header item.
    TTranslation::RegisterApplier(
        [](QObject* component, const QString& property, const QString& text) {
            auto* grid = qobject_cast<QTableWidget*>(component);
            if (!grid || !property.startsWith(QLatin1String("Columns."))) return false;
            const int column = property.section(QLatin1Char('.'), 1, 1).toInt();
            grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
            return true;
        });
    auto* form = new TForm;
    auto* grid = new QTableWidget(0, 2, form);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    auto* table = new TTranslation(form, QStringLiteral("siLang_F_Historico"));
    table->AddText(QStringLiteral("DBGrid1"), QStringLiteral("Columns.1.Title"),
                   QStringLiteral("Descrição"), QStringLiteral("Nombre"));
    // This form is made with plain new instead of TForm::Create, so the step after construction is
    // called by hand; the Portuguese title is expected once it has run.
    form->AfterConstruction();
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Descrição"));
    dispatcher_->SetActiveLanguage(lgSpanish);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Nombre"));
    dispatcher_->SetActiveLanguage(lgEnglish);
    // The entry has no English text, so the title goes back from "Nombre" to the Portuguese one.
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Descrição"));
}
