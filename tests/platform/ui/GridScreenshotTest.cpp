/*
 * Builds forms with grids and data-bound controls over the scratch database and saves a picture of
 * each one. Every test lays out its controls, binds them to the fixture's data source and hands
 * the form to Save, which shows it, waits until it is exposed and writes the image. The automatic
 * checks are few: the picture must exist and have a plausible size, and some tests also compare a
 * footer text or a row count. Whether the layout looks right is left to the person who opens the
 * pictures.
 */
#include "../../support/Screenshot.h"
#include "DataUiTest.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/dbcontrols/TDBCheckBox.h"
#include "platform/ui/dbcontrols/TDBComboBox.h"
#include "platform/ui/dbcontrols/TDBCtrlGrid.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dbcontrols/TDBNavigator.h"
#include "platform/ui/dbcontrols/TDBText.h"
#include "platform/ui/forms/TForm.h"
#include "platform/ui/grid/TDBGrid.h"
#include "platform/ui/grid/TcxGrid.h"
#include "platform/ui/grid/TcxGridBand.h"
#include "platform/ui/grid/TcxGridDBBandedColumn.h"
#include "platform/ui/grid/TcxGridDBBandedTableView.h"
#include "platform/ui/grid/TcxGridDBTableView.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

// Pictures of the grids and controls as a user sees them, for a person to look at.
class GridScreenshotTest : public DataUiTest {
protected:
    // An ASSERT that fails here returns from Save alone, and the calling test carries on with its
    // next line. The size limit of 1000 bytes only catches an image with next to nothing in it; it
    // does not compare any content.
    void Save(TForm* form, const QString& name) {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        QApplication::processEvents(); // queued footer values
        const QString path = SaveScreenshot(form, name);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
};

// The grid gets more rows than fit on the form, so the footer has to show a count well beyond the
// visible part.
TEST_F(GridScreenshotTest, GridWithAFooter) {
    AddNumbers(1234);
    // Each row is computed from N. Row 1 gives CHAVE 7, ESPECIE 'NOTA FISCAL' (1 % 3 is 1) and
    // 'DOC-1'; row 2 gives 14 and 'BAIXA'; row 3 gives 21 and 'LANCAMENTO'. The aliases are the
    // field names that the columns below bind to.
    query_->SQL().SetText(QStringLiteral(
        "SELECT N AS CODIGO_EMPRESA, '2024-03-05 00:00:00' AS DATA, N * 7 AS CHAVE, "
        "CASE N % 3 WHEN 0 THEN 'LANCAMENTO' WHEN 1 THEN 'NOTA FISCAL' ELSE 'BAIXA' END "
        "AS ESPECIE, 'DOC-' || N AS DOCUMENTO, 'Conta contábil ' || N || ' sem contrapartida' "
        "AS DESCRICAO FROM NUMBERS"));
    auto* form = TForm::Create<TForm>();
    form->SetCaption(QStringLiteral("Inconsistências Contábeis"));
    form->resize(700, 320);
    auto* grid = new TcxGrid(form, QStringLiteral("cxGrid1"));
    grid->SetAlign(TAlign::alClient);
    auto* view = new TcxGridDBTableView(grid, QStringLiteral("cxGrid1DBTableView1"));
    view->SetDataSource(source_.get());
    // Caption, field and width. The widths add up to 691, close to the form's 700 pixels, so
    // automatic sizing has little to change.
    const std::tuple<const char*, const char*, int> columns[] = {{"Empresa", "CODIGO_EMPRESA", 76},
                                                                 {"Data", "DATA", 74},
                                                                 {"Chave", "CHAVE", 69},
                                                                 {"Espécie", "ESPECIE", 126},
                                                                 {"Documento", "DOCUMENTO", 146},
                                                                 {"Descrição", "DESCRICAO", 200}};
    TcxGridDBColumn* first = nullptr;
    for (auto [caption, field, width] : columns) {
        auto* c = new TcxGridDBColumn(view);
        // Captions hold accented letters and must be read as UTF-8; the field names are plain
        // ASCII, for which Latin-1 gives the same text.
        c->SetCaption(QString::fromUtf8(caption));
        c->DataBinding()->SetFieldName(QString::fromLatin1(field));
        c->SetWidth(width);
        c->SetHeaderAlignmentHorz(TAlignment::taCenter);
        // Keeps the Empresa column, which carries the row count in the footer.
        if (!first) first = c;
    }
    view->OptionsView().SetColumnAutoWidth(true);
    view->OptionsView().SetFooter(true);
    view->Summary().AddFooterItem(first, TcxSummaryKind::skCount, QStringLiteral("Total:,0"));
    query_->Open();
    Save(form, QStringLiteral("grid_footer"));
    // Read after Save, which has processed the queued events. The comma before the 0 in the format
    // asks for thousands separators, so 1234 becomes 1,234.
    EXPECT_EQ(view->Summary().FooterTextOf(first), QStringLiteral("Total:1,234"));
}

// One record is shown through several kinds of control at once, with a read-only grid of the whole
// table beneath them. The name appears in three places: an edit, a text and a combo box.
TEST_F(GridScreenshotTest, FormWithBoundControls) {
    query_->Open();
    auto* form = TForm::Create<TForm>();
    form->SetCaption(QStringLiteral("Histórico Detalhe"));
    form->resize(560, 330);
    // The labels get an empty object name, as nothing looks them up later, and the form as their
    // parent.
    auto label = [&](const char* text, int x, int y) {
        auto* l = new TLabel(form, {}, QString::fromUtf8(text));
        l->move(x, y);
    };
    label("Código", 40, 14);
    label("Descrição", 25, 41);
    label("Nascimento", 15, 68);
    auto* code = new TDBEdit(form, QStringLiteral("DBEdit20"));
    code->setGeometry(92, 10, 60, 22);
    auto* name = new TDBEdit(form, QStringLiteral("DBEdit1"));
    name->setGeometry(92, 37, 325, 22);
    name->SetCharCase(TEdit::TCharCase::ecUpperCase);
    auto* born = new TDBEdit(form, QStringLiteral("DBEdit2"));
    born->setGeometry(92, 64, 90, 22);
    auto* text = new TDBText(form, QStringLiteral("DBText7"));
    text->setGeometry(190, 66, 264, 18);
    text->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    auto* flag = new TDBCheckBox(form, QStringLiteral("ckbFlag"),
                                 QStringLiteral("Envia Número do Documento no Campo Histórico"));
    flag->setGeometry(92, 92, 400, 22);
    auto* combo = new TDBComboBox(form, QStringLiteral("DBComboBox1"));
    // The items are the three names stored in ITEM, so the value of each record is found in the
    // list.
    combo->SetItems({QStringLiteral("banco"), QStringLiteral("caixa"), QStringLiteral("clientes")});
    combo->setGeometry(430, 37, 110, 22);
    auto* nav = new TDBNavigator(form, QStringLiteral("DBNavigator1"));
    nav->setGeometry(92, 120, 225, 25);
    nav->SetFlat(true);
    auto* grid = new TDBGrid(form, QStringLiteral("DBGrid1"));
    grid->setGeometry(10, 152, 540, 168);
    grid->SetReadOnly(true);
    // Field, title and width of each grid column. They are added by hand, so the grid shows these
    // four and leaves out ID, although the query selects it.
    for (auto [field, title, width] :
         {std::tuple<const char*, const char*, int>{"CODE", "Código", 93},
          {"NAME", "Descrição", 250},
          {"BORN", "Nascimento", 90},
          {"FLAG", "Flag", 50}}) {
        TColumn* c = grid->Columns().Add();
        c->SetFieldName(QString::fromLatin1(field));
        c->Title()->SetCaption(QString::fromUtf8(title));
        c->Title()->SetAlignment(TAlignment::taCenter);
        c->SetWidth(width);
    }
    // Held as plain QWidget pointers, because the controls have no closer class in common that the
    // loop could use.
    const std::pair<QWidget*, const char*> bound[] = {{code, "CODE"}, {name, "NAME"},
                                                      {born, "BORN"}, {text, "NAME"},
                                                      {flag, "FLAG"}, {combo, "NAME"}};
    // The field is set by property name. Qt accepts an unknown name without an error and stores it
    // as a dynamic property, so a misspelt "DataField" would leave a control unbound and show only
    // in the picture.
    for (auto [control, field] : bound)
        control->setProperty("DataField", QString::fromLatin1(field));
    // The three edits share a type and can go through a loop; the other controls have their own
    // SetDataSource and are connected one at a time.
    for (TDBEdit* e : {code, name, born})
        e->SetDataSource(source_.get());
    text->SetDataSource(source_.get());
    flag->SetDataSource(source_.get());
    combo->SetDataSource(source_.get());
    nav->SetDataSource(source_.get());
    grid->SetDataSource(source_.get());
    Save(form, QStringLiteral("bound_controls"));
    // The table is filled with three rows, and the grid's model must show them all.
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

// A small panel is laid out once and repeated for each record. The controls placed on
// grid->Panel() stand for the same controls in every row.
TEST_F(GridScreenshotTest, RepeatingPanelGrid) {
    query_->Open();
    auto* form = TForm::Create<TForm>();
    form->SetCaption(QStringLiteral("Filtro"));
    form->resize(420, 160);
    auto* nav = new TDBNavigator(form, QStringLiteral("DBNavigator1"));
    nav->SetVisibleButtons(TDBNavigator::TNavigateBtn::nbInsert |
                           TDBNavigator::TNavigateBtn::nbDelete);
    nav->SetFlat(true);
    nav->setGeometry(5, 5, 50, 22);
    nav->SetDataSource(source_.get());
    auto* grid = new TDBCtrlGrid(form, QStringLiteral("DBCtrlGrid1"));
    // Three rows of 40 pixels. The controls in the panel start at 8 and are 22 high, so they end
    // at 30 and fit inside one row.
    grid->setGeometry(5, 30, 410, 3 * 40);
    grid->SetRowCount(3);
    grid->SetDataSource(source_.get());
    // Given items but no field or data source, so it is not tied to a column of ITEM.
    auto* connector = new TDBComboBox(grid->Panel(), QStringLiteral("DBComboBox3"));
    connector->SetItems({QStringLiteral("E"), QStringLiteral("OU")});
    connector->setGeometry(4, 8, 50, 22);
    auto* field = new TDBComboBox(grid->Panel(), QStringLiteral("DBComboBox1"));
    field->SetItems({QStringLiteral("banco"), QStringLiteral("caixa"), QStringLiteral("clientes")});
    field->setGeometry(60, 8, 120, 22);
    field->SetDataField(QStringLiteral("NAME"));
    field->SetDataSource(source_.get());
    auto* value = new TDBEdit(grid->Panel(), QStringLiteral("DBEdit1"));
    value->setGeometry(186, 8, 100, 22);
    value->SetDataField(QStringLiteral("CODE"));
    value->SetDataSource(source_.get());
    Save(form, QStringLiteral("ctrl_grid"));
}

// Columns are placed under two titled bands, with a check box for the flag.
TEST_F(GridScreenshotTest, BandedView) {
    query_->Open();
    auto* form = TForm::Create<TForm>();
    form->SetCaption(QStringLiteral("Bandas"));
    form->resize(460, 160);
    auto* grid = new TcxGrid(form, QStringLiteral("cxGrid1"));
    grid->SetAlign(TAlign::alClient);
    auto* view = new TcxGridDBBandedTableView(grid, QStringLiteral("cxGrid1DBBandedTableView1"));
    view->SetDataSource(source_.get());
    // Bands are numbered in the order they are added: this one is 0 and the next is 1. The third
    // number in each entry below refers to them, and the fourth is the place inside the band.
    view->AddBand(QStringLiteral("Identificação"));
    view->AddBand(QStringLiteral("Dados"));
    const std::tuple<const char*, const char*, int, int> columns[] = {{"ID", "ID", 0, 0},
                                                                      {"Código", "CODE", 0, 1},
                                                                      {"Nome", "NAME", 1, 0},
                                                                      {"Nascimento", "BORN", 1, 1},
                                                                      {"Flag", "FLAG", 1, 2}};
    for (auto [caption, field, band, col] : columns) {
        // CreateColumn returns a more general column type. The cast holds because a banded view
        // creates banded columns, and SetPosition with a band needs that type.
        auto* c = static_cast<TcxGridDBBandedColumn*>(view->CreateColumn());
        c->SetCaption(QString::fromUtf8(caption));
        c->DataBinding()->SetFieldName(QString::fromLatin1(field));
        c->SetPosition(band, col);
        c->SetHeaderAlignmentHorz(TAlignment::taCenter);
        // Wrapping both sides compares the characters; comparing the two char pointers directly
        // would compare addresses.
        if (QLatin1String(field) == QLatin1String("FLAG"))
            c->SetPropertiesKind(TcxEditKind::ekCheckBox);
    }
    // Comes after the query is open and the columns are bound, so there are texts to measure.
    view->ApplyBestFit();
    Save(form, QStringLiteral("banded_view"));
}
