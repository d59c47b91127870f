/*
 * Lets the user compose filter criteria in a grid and rewrites a query's SQL from them. The grid's
 * controls edit Q_Criterio, whose rows live in memory, through DS_Criterio, and the small event
 * handlers keep the value fields in step with the chosen operator. Filtro drives it all: it saves
 * the query's parameter values, shows the dialog, cuts the old filter out of the statement, has
 * FilterCriteria build the new lines and lets TestaCriterio try them on QryTeste. The filtered
 * query is changed only after that test passes. ParametersValues carries the saved values from
 * Filtro to TestaCriterio.
 */
#include "TF_FiltroGlobal2.h"

#include "FilterCriteria.h"
#include "QueryMarkers.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/controls/Align.h"
#include "platform/ui/controls/Glyphs.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/dbcontrols/TDBComboBox.h"
#include "platform/ui/dbcontrols/TDBCtrlGrid.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dbcontrols/TDBNavigator.h"
#include "platform/ui/dialogs/TMessageDialog.h"
#include "platform/ui/forms/ToolbarFrame.h"

#include <QVBoxLayout>

namespace {

// The condition is never true, so the select returns no row and serves only to define five text
// columns and their widths; the rows come from the user's inserts. A connector has room for two
// characters, enough for "OU".
const char* const kCriteriaStatement[] = {"select  rpad(' ',2) conector, ",
                                          "           rpad(' ',30) campo,",
                                          "           rpad(' ',15) operador,",
                                          "           rpad(' ',40) valor1,",
                                          "           rpad(' ',40) valor2",
                                          "    from dual",
                                          "where 1 = 0"};

// Column positions of a criterion panel, shared by the header labels.
constexpr int kConectorLeft = 6, kConectorWidth = 44;
// Each left is the previous left plus its width plus a gap of 4: 6 + 44 + 4 = 54, then 54 + 170 +
// 4 = 228. Widening one column means moving those after it.
constexpr int kCampoLeft = 54, kCampoWidth = 170;
constexpr int kOperadorLeft = 228, kOperadorWidth = 112;
constexpr int kValor1Left = 344, kValorWidth = 112;
constexpr int kValor2Left = 460;

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    SetCaption(QStringLiteral("Filtro"));
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBorderIcons(TBorderIcon::biSystemMenu);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(602, 309);

    Q_Criterio = new TQuery(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Q_Criterio->SetDatabaseName(QStringLiteral("Data_base"));
    Q_Criterio->SetCachedUpdates(true);
    for (const char* line : kCriteriaStatement)
        Q_Criterio->SQL().Add(QString::fromUtf8(line));
    Upd_Criterio = new TUpdateSQL(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    // These three texts hold only a comment and no statement that changes data: the rows are
    // selected from dual and have no table to be written to.
    Upd_Criterio->ModifySQL().Add(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio->InsertSQL().Add(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio->DeleteSQL().Add(QStringLiteral("/* inserido para permitir excluir */"));
    Q_Criterio->SetUpdateObject(Upd_Criterio);
    Q_Criterio->AfterInsert = [this](TDataSet* ds) { Q_CriterioAfterInsert(ds); };
    DS_Criterio = new TDataSource(this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    DS_Criterio->SetDataSet(Q_Criterio);
    QryTeste = new TQuery(this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));
    QryTeste->SetDatabaseName(QStringLiteral("Data_Base"));

    const TToolbarFrame frame = CreateToolbarFrame(this);
    B_OK = new TSpeedButton(frame.ToolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->SetGlyph(TGlyphKind::Ok);
    B_OK->OnClick = [this](QObject* s) { B_OK1Click(s); };
    B_Cancela =
        new TSpeedButton(frame.ToolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->SetGlyph(TGlyphKind::Cancel);
    B_Cancela->OnClick = [this](QObject* s) { B_Cancela1Click(s); };
    // Esc cancels from anywhere in the builder, as its Cancel button does.
    SetKeyPreview(true);
    OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
        // Esc pressed together with a modifier key is left alone.
        if (key != Qt::Key_Escape || shift != Qt::NoModifier) return;
        key = 0;
        B_Cancela->Click();
    };

    Panel2 = new TPanel(this, QStringLiteral("Panel2"));
    Panel2->setFixedHeight(44);
    Panel2->SetAlign(TAlign::alTop);
    Label5 = new TLabel(Panel2, QStringLiteral("Label5"), QStringLiteral("Critério de Seleção"));
    QFont big = Label5->font();
    big.setBold(true);
    big.setPointSize(10);
    Label5->setFont(big);
    Label5->adjustSize();
    Label5->move(8, 3);
    Label1 = new TLabel(Panel2, QStringLiteral("Label1"), QStringLiteral("Campo"));
    Label1->move(kCampoLeft + 2, 27);
    Label2 = new TLabel(Panel2, QStringLiteral("Label2"), QStringLiteral("Operador"));
    Label2->move(kOperadorLeft + 2, 27);
    Label3 = new TLabel(Panel2, QStringLiteral("Label3"), QStringLiteral("Valor"));
    Label3->move(kValor1Left + 2, 27);
    DBNavigator1 = new TDBNavigator(Panel2, QStringLiteral("DBNavigator1"));
    DBNavigator1->SetDataSource(DS_Criterio);
    // Only insert and delete are offered; Filtro's call to First after the dialog stores a row
    // that is still being edited.
    DBNavigator1->SetVisibleButtons(TDBNavigator::TNavigateBtn::nbInsert |
                                    TDBNavigator::TNavigateBtn::nbDelete);
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetConfirmDelete(false);
    DBNavigator1->setGeometry(540, 4, 54, 24);

    DBCtrlGrid1 = new TDBCtrlGrid(this, QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->SetDataSource(DS_Criterio);
    DBCtrlGrid1->SetRowCount(8);
    SetAlign(DBCtrlGrid1, TAlign::alClient);
    QWidget* panel = DBCtrlGrid1->Panel();
    auto place = [](QWidget* w, int left, int width) { w->setGeometry(left, 3, width, 21); };
    DBComboBox3 = new TDBComboBox(panel, QStringLiteral("DBComboBox3"));
    DBComboBox3->SetItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox3->SetDataSource(DS_Criterio);
    DBComboBox3->SetDataField(QStringLiteral("CONECTOR"));
    place(DBComboBox3, kConectorLeft, kConectorWidth);
    DBComboBox1 = new TDBComboBox(panel, QStringLiteral("DBComboBox1"));
    DBComboBox1->SetDataSource(DS_Criterio);
    DBComboBox1->SetDataField(QStringLiteral("CAMPO"));
    place(DBComboBox1, kCampoLeft, kCampoWidth);
    DBComboBox2 = new TDBComboBox(panel, QStringLiteral("DBComboBox2"));
    DBComboBox2->SetSorted(true);
    DBComboBox2->SetItems(FilterCriteria::Operators());
    DBComboBox2->SetDataSource(DS_Criterio);
    DBComboBox2->SetDataField(QStringLiteral("OPERADOR"));
    DBComboBox2->OnChange = [this](QObject* s) { DBComboBox2Change(s); };
    place(DBComboBox2, kOperadorLeft, kOperadorWidth);
    DBEdit1 = new TDBEdit(panel, QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(DS_Criterio);
    DBEdit1->SetDataField(QStringLiteral("VALOR1"));
    DBEdit1->setCursor(Qt::IBeamCursor);
    DBEdit1->OnClick = [this](QObject* s) { DBEdit1Click(s); };
    place(DBEdit1, kValor1Left, kValorWidth);
    DBEdit2 = new TDBEdit(panel, QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(DS_Criterio);
    DBEdit2->SetDataField(QStringLiteral("VALOR2"));
    // A new row starts with the operator IGUAL, which takes no second value, so the forbidden
    // cursor is the right one to begin with.
    DBEdit2->setCursor(Qt::ForbiddenCursor);
    DBEdit2->OnClick = [this](QObject* s) { DBEdit2Click(s); };
    DBEdit2->OnDblClick = [this](QObject* s) { DBEdit2Click(s); };
    // The field can also be reached without a click, so the read-only state is refreshed on entry
    // too.
    DBEdit2->OnEnter = [this](QObject* s) { DBEdit2Click(s); };
    place(DBEdit2, kValor2Left, kValorWidth);
    // The controls start at 3 and are 21 high, so a height of 27 leaves 3 below them as well.
    panel->setFixedHeight(27);
}

void TF_FiltroGlobal2::B_OK1Click(QObject*) {
    SetModalResult(mrOk);
}
void TF_FiltroGlobal2::B_Cancela1Click(QObject*) {
    SetModalResult(mrCancel);
}

// Gives a new row its defaults, so that the user only has to choose what differs.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(TDataSet* dataSet) {
    dataSet->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(QStringLiteral("E"));
    dataSet->FieldByName(QStringLiteral("OPERADOR"))->SetAsString(QStringLiteral("IGUAL"));
    // The first column of the filtered query is proposed only while the column list has nothing
    // selected. Filtro sets CampoDefault before the dialog opens, and it is empty for a query
    // without fields.
    if (DBComboBox1->currentIndex() < 0)
        dataSet->FieldByName(QStringLiteral("CAMPO"))->SetAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change(QObject*) {
    // Row values are cleared only while the row is being edited or inserted; in other states a
    // change of the list leaves the row as it is.
    if (Q_Criterio->State() != TDataSetState::dsEdit &&
        Q_Criterio->State() != TDataSetState::dsInsert)
        return;
    const QString op = DBComboBox2->currentText();
    // Drops values the new operator does not use, so they do not linger in the row. Going from
    // ENTRE to IGUAL clears VALOR2 and keeps VALOR1; going to NULO clears both.
    if (op == QLatin1String("NULO")) Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->Clear();
    if (op != QLatin1String("ENTRE")) Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->Clear();
}

void TF_FiltroGlobal2::DBEdit1Click(QObject*) {
    // The operator comes from the current row's field, trimmed so that padding blanks do not
    // defeat the comparison. NULO takes no value and therefore locks the edit.
    const bool none = Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString().trimmed() ==
                      QLatin1String("NULO");
    DBEdit1->SetReadOnly(none);
    DBEdit1->setCursor(none ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

// Same idea as DBEdit1Click with the test reversed: the second value is locked for every operator
// but ENTRE.
void TF_FiltroGlobal2::DBEdit2Click(QObject*) {
    const bool between =
        Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString().trimmed() ==
        QLatin1String("ENTRE");
    DBEdit2->SetReadOnly(!between);
    DBEdit2->setCursor(between ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// Expects Filtro to have put the rewritten statement, without its order part, into QryTeste. The
// extra line goes into that copy only and never reaches the filtered query.
bool TF_FiltroGlobal2::TestaCriterio() {
    // With no criterion Filtro has added no WHERE line, so the test brings its own; otherwise it
    // continues the last criterion line with AND.
    QryTeste->SQL().Add(Q_Criterio->IsEmpty() ? QStringLiteral("WHERE 1 = 0")
                                              : QStringLiteral("AND 1 = 0"));
    // Values are matched by position, up to the shorter of the two counts, so the parameters must
    // stand in the same order as in the filtered query.
    for (int i = 0; i < QryTeste->Params().Count() && i < int(ParametersValues.size()); ++i)
        QryTeste->Params()[i].SetValue(ParametersValues[size_t(i)]);
    try {
        QryTeste->Open();
    } catch (...) {
        // Any refusal means the criteria do not make a valid statement.
    }
    // Must be read before Close, which would make the query inactive whatever the outcome.
    const bool passed = QryTeste->Active();
    QryTeste->Close();
    return passed;
}

void TF_FiltroGlobal2::Filtro(TQuery& MTable) {
    DBComboBox1->SetItems(MTable.FieldNames());
    CampoDefault = MTable.FieldCount() > 0 ? MTable.Fields(0)->FieldName() : QString();
    // The values are saved now so that they can be put back once the SQL text has been assigned,
    // both in the test query and in MTable.
    ParametersValues.clear();
    for (int i = 0; i < MTable.Params().Count(); ++i)
        ParametersValues.push_back(MTable.Params()[i].Value());
    QStringList a = MTable.SQL().Items();
    QStringList b;

    // Opened only if it is not open yet, so criteria left from an earlier call are not thrown away
    // here.
    if (!Q_Criterio->Active()) Q_Criterio->Open();
    Q_Criterio->First();
    OK = false;
    // Cancelling leaves MTable untouched and OK false; the saved values are cleared at the start
    // of the next call.
    if (ShowModal() != mrOk) return;
    Q_Criterio->First(); // a row still being edited is stored first

    // An index of 0 counts as absent: the first line is the statement's own.
    int w = QueryMarkers::LastMarkerLine(a, QueryMarkers::kWhere);
    int o = QueryMarkers::LastMarkerLine(a, QueryMarkers::kOrderBy);
    if (w == 0) w = -1;
    if (o == 0) o = -1;
    if (o > 0) {
        b = a.mid(o);
        a = a.mid(0, o);
    }
    // A WHERE marker found after the ORDER BY marker is no longer inside a, so it cuts nothing.
    if (w > 0 && w < a.size()) a = a.mid(0, w);

    std::vector<FilterCriteria::TCriterion> rows;
    for (Q_Criterio->First(); !Q_Criterio->Eof(); Q_Criterio->Next())
        rows.push_back({Q_Criterio->FieldByName(QStringLiteral("CONECTOR"))->AsString(),
                        Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->AsString(),
                        Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString(),
                        Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->AsString(),
                        Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->AsString()});
    Q_Criterio->First();
    // MTable's SQL is still the old one here; its fields are what the criteria are checked
    // against.
    const FilterCriteria::TWhere where = FilterCriteria::BuildCriteria(rows, MTable);
    // A bad date has its own message and returns at once, so the general error message does not
    // follow it.
    if (where.outcome == FilterCriteria::TOutcome::InvalidDate) {
        MessageDlg(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        ParametersValues.clear();
        return;
    }
    // Writing the marker first lets the next call find this part and replace it. With no rows
    // nothing is added, so confirming an empty list removes the earlier filter.
    if (!rows.empty()) {
        a << QueryMarkers::kWhere << QStringLiteral("WHERE ");
        a << where.lines;
    }

    bool passed = false;
    if (where.outcome == FilterCriteria::TOutcome::Ok) {
        // Only a is tested; the order part joins it after the test, when MTable gets its text.
        QryTeste->SQL().Assign(a);
        passed = TestaCriterio();
    }
    if (passed) {
        MTable.SQL().Assign(a + b);
        for (int i = 0; i < MTable.Params().Count() && i < int(ParametersValues.size()); ++i)
            MTable.Params()[i].SetValue(ParametersValues[size_t(i)]);
        MTable.Open();
        // Set after Open, so it stays false if Open throws.
        OK = true;
    } else {
        // Reached both when the database refused the statement and when BuildCriteria found an
        // invalid criterion, in which case no test was run. MTable still has its old SQL.
        MessageDlg(QStringLiteral("Erro no Critério de Seleção!"), TMsgDlgType::mtError,
                   TMsgDlgBtn::mbOK);
    }
    ParametersValues.clear();
}
