/*
 * Shows the change history in a grid, either for one register entry or for the whole register over
 * a period, and prints or verifies it. The constructor builds the controls, queries and
 * translations, FormCreate makes the first listing through Abre, and the refresh button calls Abre
 * again. As rows are fetched, Q_Alteracoes calls back into the form for operation names and entry
 * codes, the latter read through Q_Codigo and cached. The printed listing takes its columns from
 * the grid and its rows from the same query, so it follows what the window shows.
 */
#include "TF_Alteracoes.h"

#include "AuditChain.h"
#include "TChangeHistoryQuery.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportMemo.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/THourglass.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/grid/TColumn.h"
#include "platform/ui/grid/TDBGrid.h"
#include "reports/TF_Listagem5.h"

#include <QDate>

namespace {

// Ends before any WHERE, as Abre adds the condition and order. TChangeHistoryQuery finds
// DATA_HORA, OPERACAO and ALTERACOES by these names, so an alias would leave them in their stored
// form.
const char* const kSelect =
    "SELECT SEQ, DATA_HORA, USUARIO, LOGIN, ESTACAO, OPERACAO, CODIGO_HISTORICO, ALTERACOES "
    "FROM QUIRA_FIS.HISTORICO_ALTERACAO";

// The grid's columns: field, width, and title in the three languages.
const struct {
    // Must be a column of kSelect, since the grid and the listing look the field up by this name.
    const char* field;
    int width;
    const char* pt;
    const char* es;
    const char* en;
} kColumns[] = {
    {"DATA_HORA", 130, "Data/Hora", "Fecha/Hora", "Date/Time"},
    {"USUARIO", 90, "Usuário", "Usuario", "User"},
    {"LOGIN", 100, "Login", "Login", "Login"},
    {"ESTACAO", 85, "Estação", "Estación", "Workstation"},
    {"OPERACAO", 70, "Operação", "Operación", "Operation"},
    {"CODIGO_HISTORICO", 50, "Código", "Codigo", "Código"},
    {"ALTERACOES", 520, "Alterações", "Modificaciones", "Changes"},
};
// ALTERACOES is the seventh entry of kColumns; adding or moving a column before it changes this
// number.
constexpr int kChangesColumn = 7; // ALTERACOES, counted from 1 as the listing counts

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// A NULL idHistorico opens the window on the whole register, any other value on that entry alone.
// No history is read here: FormCreate does that once the controls exist.
TF_Alteracoes::TF_Alteracoes(QWidget* owner, TAuditColumns columns, const QVariant& idHistorico)
    : TF_Single_Form5(owner), columns_(std::move(columns)), idHistorico_(idHistorico) {
    setObjectName(QStringLiteral("F_Alteracoes"));
    SetCaption(QStringLiteral("Alterações"));
    SetBorderIcons(TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize);
    SetClientSize(1110, 460);
    SetPosition(TPosition::poScreenCenter);
    const bool registro = idHistorico_.isNull();

    ToolButton1 =
        new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), TToolButton::TStyle::tbsDivider);
    // Captions and hints start in Portuguese; the translations registered further down use the
    // same control names, so a renamed button needs its entries renamed as well.
    auto button = [this](const char* name, const char* caption, TGlyphKind glyph,
                         const char* hint) {
        auto* b = new TSpeedButton(ToolBar1, QString::fromLatin1(name), Utf8(caption));
        b->SetGlyph(glyph);
        b->SetHint(Utf8(hint));
        b->SetShowHint(true);
        return b;
    };
    B_Imprime = button("B_Imprime", "&Imprime", TGlyphKind::Print, "Imprimir as alterações");
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    // The period and the verification belong to the whole register. In the window of one entry
    // these controls are not created, and code that uses E_De or E_Ate must first check
    // idHistorico_, as Abre does.
    if (registro) {
        B_Atualiza = button("B_Atualiza", "A&tualiza", TGlyphKind::Refresh,
                            "Listar as alterações do período");
        B_Atualiza->OnClick = [this](QObject* s) { B_AtualizaClick(s); };
        B_Verificar = button("B_Verificar", "&Verificar", TGlyphKind::Ok,
                             "Conferir se o histórico de alterações está íntegro");
        B_Verificar->OnClick = [this](QObject* s) { B_VerificarClick(s); };

        // The period, in the dates' usual format: the last thirty days at first.
        Panel_Periodo = new TPanel(this, QStringLiteral("Panel_Periodo"));
        Panel_Periodo->SetAlign(TAlign::alTop);
        Panel_Periodo->setFixedHeight(34);
        L_De = new TLabel(Panel_Periodo, QStringLiteral("L_De"), QStringLiteral("De"));
        E_De = new TEdit(Panel_Periodo, QStringLiteral("E_De"));
        L_Ate = new TLabel(Panel_Periodo, QStringLiteral("L_Ate"), QStringLiteral("Até"));
        E_Ate = new TEdit(Panel_Periodo, QStringLiteral("E_Ate"));
        L_De->SetFocusControl(E_De);
        L_Ate->SetFocusControl(E_Ate);
        L_De->setGeometry(8, 9, 40, 17);
        E_De->setGeometry(50, 6, 90, 21);
        L_Ate->setGeometry(152, 9, 40, 17);
        E_Ate->setGeometry(194, 6, 90, 21);
        const QDate today = QDate::currentDate();
        // Written with the same FormatSettings that Abre uses to read the fields back. Opened on
        // 31 March, the period runs from 1 to 31 March, both days included.
        E_De->SetText(FormatSettings::DateToStr(today.addDays(-30)));
        E_Ate->SetText(FormatSettings::DateToStr(today));
    }

    Q_Alteracoes = new TChangeHistoryQuery(this);
    Q_Alteracoes->setObjectName(QStringLiteral("Q_Alteracoes"));
    Q_Alteracoes->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Alteracoes->Columns = columns_;
    // siLang_F_Alteracoes is created further down. The lambda reads the pointer when a row is
    // fetched, so the query must not be opened before the constructor has reached that point.
    Q_Alteracoes->OperationText = [this](const QString& operation) {
        return siLang_F_Alteracoes->GetText(operation);
    };
    // Goes through the form's cache, so many rows naming the same entry cost one lookup.
    Q_Alteracoes->EntryCode = [this](const QString& key) { return CodigoDe(key); };
    DS_Alteracoes = new TDataSource(this);
    DS_Alteracoes->setObjectName(QStringLiteral("DS_Alteracoes"));
    DS_Alteracoes->SetDataSet(Q_Alteracoes);
    // A separate query, because codes are asked for while Q_Alteracoes is in the middle of
    // fetching a row.
    Q_Codigo = new TQuery(this);
    Q_Codigo->setObjectName(QStringLiteral("Q_Codigo"));
    Q_Codigo->SetDatabaseName(QStringLiteral("Data_Base"));
    // The code comes from the history itself, so an entry since deleted still has one. With the
    // newest record first, the first row holds the latest code recorded.
    Q_Codigo->SQL().Add(QStringLiteral("SELECT CODIGO_HISTORICO FROM QUIRA_FIS.HISTORICO_ALTERACAO "
                                       "WHERE ID_HISTORICO = :ID ORDER BY SEQ DESC"));

    DBGrid1 = new TDBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(TAlign::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Alteracoes);

    siLang_F_Alteracoes = new TTranslation(this, QStringLiteral("siLang_F_Alteracoes"));
    TTranslation& t = *siLang_F_Alteracoes;
    t.AddCaption(QString(), QStringLiteral("Alterações"), QStringLiteral("Modificaciones"),
                 QStringLiteral("Changes"));
    // Translation keys count from 0 in the order the columns are added: Columns.0.Title is
    // DATA_HORA and Columns.6.Title is ALTERACOES.
    int n = 0;
    for (const auto& c : kColumns) {
        TColumn* column = DBGrid1->Columns().Add();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetWidth(c.width);
        column->Title()->SetCaption(Utf8(c.pt));
        t.AddText(QStringLiteral("DBGrid1"), QStringLiteral("Columns.%1.Title").arg(n++),
                  Utf8(c.pt), Utf8(c.es), Utf8(c.en));
    }
    t.AddCaption(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                 QStringLiteral("E&xit"));
    t.AddHint(QStringLiteral("B_Sair"), QStringLiteral("Fechar a tela"),
              QStringLiteral("Cerrar la pantalla"), QStringLiteral("Close the screen"));
    t.AddCaption(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                 QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    t.AddHint(QStringLiteral("B_Imprime"), QStringLiteral("Imprimir as alterações"),
              QStringLiteral("Imprimir las modificaciones"), QStringLiteral("Print the changes"));
    // From here to L_Ate the texts are registered in both modes, although their controls exist
    // only in the window of the whole register.
    t.AddCaption(QStringLiteral("B_Atualiza"), QStringLiteral("A&tualiza"),
                 QStringLiteral("A&ctualiza"), QStringLiteral("&Refresh"));
    t.AddHint(QStringLiteral("B_Atualiza"), QStringLiteral("Listar as alterações do período"),
              QStringLiteral("Listar las modificaciones del período"),
              QStringLiteral("List the changes of the period"));
    t.AddCaption(QStringLiteral("B_Verificar"), QStringLiteral("&Verificar"),
                 QStringLiteral("&Verificar"), QStringLiteral("&Verify"));
    t.AddHint(QStringLiteral("B_Verificar"),
              QStringLiteral("Conferir se o histórico de alterações está íntegro"),
              QStringLiteral("Verificar si el historial de modificaciones está íntegro"),
              QStringLiteral("Check that the change history is intact"));
    t.AddCaption(QStringLiteral("L_De"), QStringLiteral("De"), QStringLiteral("Desde"),
                 QStringLiteral("From"));
    t.AddCaption(QStringLiteral("L_Ate"), QStringLiteral("Até"), QStringLiteral("Hasta"),
                 QStringLiteral("To"));
    // The message names I, U and D are the stored operation codes: OperationText hands the code
    // straight to GetText, so they must match the database and not the language.
    t.AddMessage(QStringLiteral("I"), QStringLiteral("Inclusão"), QStringLiteral("Inclusión"),
                 QStringLiteral("Insert"));
    t.AddMessage(QStringLiteral("U"), QStringLiteral("Alteração"), QStringLiteral("Modificación"),
                 QStringLiteral("Change"));
    t.AddMessage(QStringLiteral("D"), QStringLiteral("Exclusão"), QStringLiteral("Borrado"),
                 QStringLiteral("Delete"));
    t.AddMessage(QStringLiteral("Listagem"), QStringLiteral("Listagem "), QStringLiteral("Listado"),
                 QStringLiteral("Report"));
    // Abre fills %1 with the short date format, to show the user how a date is to be typed.
    t.AddMessage(QStringLiteral("DataInvalida"),
                 QStringLiteral("Informe as datas do período (%1)."),
                 QStringLiteral("Informe las fechas del período (%1)."),
                 QStringLiteral("Enter the dates of the period (%1)."));
}

TF_Alteracoes::~TF_Alteracoes() = default;

// The base form finishes its own set-up first; the listing is then opened with the default period
// or the entry given.
void TF_Alteracoes::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    Abre();
}

// Rebuilds the SQL from kSelect at each call, so conditions from an earlier listing do not pile
// up. Both modes put the newest record first.
void TF_Alteracoes::Abre() {
    Q_Alteracoes->Close();
    TStringList& sql = Q_Alteracoes->SQL();
    sql.Clear();
    sql.Add(QString::fromLatin1(kSelect));
    if (!idHistorico_.isNull()) {
        sql.Add(QStringLiteral("WHERE ID_HISTORICO = :ID ORDER BY SEQ DESC"));
        Q_Alteracoes->ParamByName(QStringLiteral("ID")).SetValue(idHistorico_);
    } else {
        const QDateTime de = FormatSettings::TryStrToDateTime(E_De->Text());
        const QDateTime ate = FormatSettings::TryStrToDateTime(E_Ate->Text());
        // An empty or unreadable date ends the call with the query closed, so the grid has no rows
        // until a valid period is listed.
        if (!de.isValid() || !ate.isValid()) {
            siLang_F_Alteracoes->MessageDlg(
                siLang_F_Alteracoes->GetText(QStringLiteral("DataInvalida"))
                    .arg(FormatSettings::ShortDateFormat()),
                TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
            return;
        }
        // The days are the workstation's; the records keep their time in UTC.
        sql.Add(QStringLiteral("WHERE DATA_HORA >= :DE AND DATA_HORA < :ATE ORDER BY SEQ DESC"));
        // Only the date part counts; a time typed with it is dropped. At UTC-3, 1 March becomes
        // 03:00 UTC of that day.
        Q_Alteracoes->ParamByName(QStringLiteral("DE"))
            .SetValue(QDateTime(de.date(), QTime(0, 0)).toUTC());
        // The upper bound is the start of the following day and is itself excluded, which takes in
        // the whole last day down to fractions of a second. At UTC-3, a period ending on 31 March
        // stops before 1 April 03:00 UTC. If the end lies before the start, the listing is simply
        // empty.
        Q_Alteracoes->ParamByName(QStringLiteral("ATE"))
            .SetValue(QDateTime(ate.date().addDays(1), QTime(0, 0)).toUTC());
    }
    Q_Alteracoes->Open();
}

// Gives the code to show for an entry's key, from the cache or else from the entry's newest
// history record. When there is no record or the query fails, the key itself is returned.
QString TF_Alteracoes::CodigoDe(const QString& idHistorico) {
    const auto known = codigos_.constFind(idHistorico);
    if (known != codigos_.constEnd()) return *known;
    QString codigo = idHistorico;
    try {
        Q_Codigo->Close();
        // The key arrives as text from the JSON and is bound as a number, to match ID_HISTORICO.
        Q_Codigo->ParamByName(QStringLiteral("ID")).SetValue(idHistorico.toLongLong());
        Q_Codigo->Open();
        if (!Q_Codigo->Eof()) codigo = Q_Codigo->Fields(0)->AsString();
        Q_Codigo->Close();
    } catch (const std::exception&) {
        // Asked while a row is read: the key stands for the code rather than a failure.
    }
    // The fallback is cached as well, so a key that could not be resolved is not queried again for
    // each row. Abre leaves the cache alone, and a code once found stays the same through later
    // refreshes.
    codigos_.insert(idHistorico, codigo);
    return codigo;
}

// Builds the listing without showing it. The caller owns the result; F_Listagem5 merely points to
// it and must not be used after the caller lets it go.
std::unique_ptr<TF_Listagem5> TF_Alteracoes::CriaListagem() {
    std::unique_ptr<TF_Listagem5> listing(new TF_Listagem5(Application()));
    F_Listagem5 = listing.get();
    // The grid's columns on a landscape page, the changes last and at a width that turns the
    // page and still fits every column in; numbers to the right, the texts as they read.
    std::vector<TF_Listagem5::TListingColumn> columns;
    // i counts from 0 and kChangesColumn from 1, so the test below holds at i = 6, where 300
    // replaces the grid's 520. Other columns keep their current grid width, including one the user
    // has changed.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        const TColumn* column = DBGrid1->Columns()[i];
        const TField* field = Q_Alteracoes->FindField(column->FieldName());
        columns.push_back({column->Title()->Caption(),
                           i + 1 == kChangesColumn ? 300 : column->Width(), column->FieldName(),
                           field ? field->DataType() : TFieldType::ftUnknown, false});
    }
    // Types set to the right. The time, operation and changes are declared as strings by
    // TChangeHistoryQuery and so stay out of this set.
    static const TF_Listagem5::TFieldTypes numbers{
        TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftWord,    TFieldType::ftFloat,
        TFieldType::ftCurrency, TFieldType::ftBCD,     TFieldType::ftLargeint};
    listing->LayOutColumns(Q_Alteracoes, columns, numbers);
    // The changes take the rest of the line and run over as many lines as they need.
    TReportLabel* title = listing->ColumnTitle(kChangesColumn);
    TReportDBText* text = listing->ColumnText(kChangesColumn);
    // If the layout has no such column, the listing is left as laid out.
    if (title && text) {
        // What remains to the right of the column's start, less 1: on a band 1000 wide with the
        // text at 600, the width is 399.
        const double width = listing->DetailBand1->Width() - text->Left() - 1;
        title->SetWidth(width);
        // The memo takes over the position and field of the plain text, and stretching lets it
        // grow downwards with its content.
        auto* memo = listing->DetailBand1->Add<TReportMemo>(
            QStringLiteral("ColumnMemo%1").arg(kChangesColumn));
        memo->SetBounds(text->Left(), text->Top(), width, text->Height());
        memo->SetDataSet(text->DataSet());
        memo->SetDataField(text->DataField());
        memo->SetStretch(true);
        // Switched off, since it would otherwise print the same field on top of the memo.
        text->SetEnabled(false);
    }
    // Caption() is the window's current one, so the title follows the language in use.
    const QString titulo = siLang_F_Alteracoes->GetText(QStringLiteral("Listagem")) + Caption();
    listing->QRLabel1->SetCaption(titulo);
    listing->SetDocumentTitle(titulo.trimmed());
    return listing;
}

void TF_Alteracoes::B_ImprimeClick(QObject*) {
    // The temporary pointer keeps the listing alive throughout Preview and frees it as soon as
    // Preview returns.
    CriaListagem()->Preview();
}

// Checks the complete history, whatever period the grid shows, and leaves the listed rows as they
// are.
void TF_Alteracoes::B_VerificarClick(QObject*) {
    TAuditVerdict verdict;
    {
        // The inner block ends the hourglass before the message opens.
        THourglass hourglass;
        verdict = AuditChain::Verify(Q_Alteracoes->Database().Connection());
    }
    // The form's language number goes straight to Text, which takes 2 as Spanish, 3 as English and
    // the rest as Portuguese.
    siLang_F_Alteracoes->MessageDlg(
        verdict.Text(siLang_F_Alteracoes->Language()),
        verdict.Intact() ? TMsgDlgType::mtInformation : TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

// Reads the two date fields afresh, so an edited period takes effect here and not while it is
// typed.
void TF_Alteracoes::B_AtualizaClick(QObject*) {
    Abre();
}
