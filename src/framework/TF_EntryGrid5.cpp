/*
 * Runs a browse window around one query: it builds the toolbar, popup menu, search bar and count
 * line, then sorts, filters, prints and exports what the query lists. The constructor wires widget
 * and query events to virtual handlers, so a derived class can replace a step. Showing the form
 * reads the user's restrictions, opens the query and restores the column layout; query events then
 * refresh the buttons and the count. Menu items go through the matching toolbar button. The sort
 * caption, the criteria query and the search box are shared state, which the printed listing turns
 * into its description.
 */
#include "TF_EntryGrid5.h"

#include "BrowseLocator.h"
#include "ColumnChooser.h"
#include "EnterNavigation.h"
#include "FormTexts.h"
#include "TitleSort.h"
#include "UserRestrictions.h"
#include "data/U_QUIRA.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/controls/TBevel.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/forms/ToolbarFrame.h"
#include "platform/ui/grid/TColumn.h"
#include "platform/ui/grid/TDBGrid.h"
#include "platform/ui/grid/TcxGridDBBandedTableView.h"
#include "platform/ui/grid/TcxGridDBColumn.h"
#include "platform/ui/grid/TcxGridDBTableView.h"
#include "reports/TF_Listagem5.h"
#include "search/TF_FiltroGlobal2.h"
#include "transfer/ListExport.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QUrl>
#include <memory>

namespace {

// The filter builder's criteria statement: the store keeps rows of the same shape.
const char* const kCriteriaStatement[] = {"select  rpad(' ',2) conector, ",
                                          "           rpad(' ',30) campo,",
                                          "           rpad(' ',15) operador,",
                                          "           rpad(' ',40) valor1,",
                                          "           rpad(' ',40) valor2",
                                          "    from dual",
                                          "where 1 = 0"};

// Replaces the target's rows by the source's, field by field in position order. The
// target only ever holds rows in its cache; the source is left at its end.
void CopiaCriterios(TDataSet& source, TDataSet& target) {
    // Reopening is what empties the target: its statement returns no rows, so closing discards the
    // cached ones and Open starts from nothing. Without this, a second copy would add to the
    // criteria of the first.
    target.Close();
    target.Open();
    for (source.First(); !source.Eof(); source.Next()) {
        target.Append();
        // Fields are matched by position, not by name, so both datasets must list the same columns
        // in the same order. A change to kCriteriaStatement has to be made in the filter builder's
        // query as well.
        for (int i = 0; i < source.FieldCount(); ++i)
            target.Fields(i)->SetValue(source.Fields(i)->Value());
        target.Post();
    }
}

// "1 registro", "1.234 registros": the text of the translation for one or for n, the number
// written as the form's language writes it.
QString Quantidade(const TTranslation& t, const char* um, const char* varios, qint64 n) {
    // The singular is for exactly 1. Zero takes the plural text, so an empty list reads "0
    // registros".
    return n == 1 ? t.GetText(QString::fromLatin1(um))
                  : t.GetText(QString::fromLatin1(varios))
                        .arg(FormatSettings::LanguageLocale(t.Language()).toString(n));
}

// The name given here is also the key by which the constructor later finds the button to register
// its caption and hint. Captions and hints are decoded as UTF-8 because some hold accented
// letters, as in "Lê a lista novamente (F5)".
TSpeedButton* ToolButton(TToolBar* bar, const char* name, const char* caption, TGlyphKind glyph,
                         const char* hint, bool showHint) {
    auto* b = new TSpeedButton(bar, QString::fromLatin1(name), QString::fromUtf8(caption));
    b->SetGlyph(glyph);
    b->SetHint(QString::fromUtf8(hint));
    b->SetShowHint(showHint);
    return b;
}

} // namespace

// Keeps the buttons with the list when rows come or go without an open, a post or a
// delete: the record editor undoing its cached changes brings a deleted row back or drops
// a new one.
class TF_EntryGrid5::TListaLink : public TDataLink {
public:
    // The form is borrowed, not owned; it owns this link through listaLink_, so the pointer
    // outlives the link's use of it.
    explicit TListaLink(TF_EntryGrid5* form) : form_(form) {}
    void DataSetChanged() override {
        // A closed query (a sort that failed to reopen) keeps the buttons as they were.
        const TDataSet* ds = DataSet();
        // The state test also leaves out a row being edited or inserted. The buttons are worked
        // out again once the dataset is back in browse state.
        if (ds && ds->State() == TDataSetState::dsBrowse) form_->Ativa_Desativa_Botoes();
    }

private:
    TF_EntryGrid5* form_;
};

// The order of construction matters: the toolbar exists before its buttons, the buttons before the
// translation table that looks them up, and the query, search box and count label before the
// BrowseLocator that receives them.
TF_EntryGrid5::TF_EntryGrid5(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    SetCaption(QStringLiteral("EntryGrid5"));
    SetClientSize(619, 323);
    SetPosition(TPosition::poScreenCenter);

    Template_Panel1 = new TPanel(this, QStringLiteral("Template_Panel1"));
    Template_Panel1->setFixedHeight(41);
    Template_Panel1->SetAlign(TAlign::alTop);
    const TToolbarFrame frame = CreateToolbarFrame(Template_Panel1);
    Panel_ToolBar = frame.Panel;
    Panel_TopToolBar = frame.TopStrip;
    ToolBar1 = frame.ToolBar;
    Bevel_Panel = frame.Bevel;

    Template_Separator1 = new TToolButton(ToolBar1, QStringLiteral("Template_Separator1"),
                                          TToolButton::TStyle::tbsSeparator, 5);
    // B_Novo gets no click handler in this constructor, as opening the record editor for a new
    // entry is wired by the derived screen. Novo1 forwards to this button and so follows whatever
    // is wired.
    B_Novo =
        ToolButton(ToolBar1, "B_Novo", "&Novo", TGlyphKind::New, "Cria um novo registro", false);
    B_Altera = ToolButton(ToolBar1, "B_Altera", "&Altera", TGlyphKind::Edit,
                          "Altera o registro corrente", true);
    B_Exclui = ToolButton(ToolBar1, "B_Exclui", "&Exclui", TGlyphKind::Delete,
                          "Exclui o registro corrente", true);
    Template_Separator2 = new TToolButton(ToolBar1, QStringLiteral("Template_Separator2"),
                                          TToolButton::TStyle::tbsDivider);
    B_Localiza = ToolButton(ToolBar1, "B_Localiza", "&Localiza", TGlyphKind::Find,
                            "Localiza um registro", false);
    B_Pesquisa_Principal = ToolButton(ToolBar1, "B_Pesquisa_Principal", "&Pesquisa",
                                      TGlyphKind::Search, "Localiza um registro", false);
    // Hidden by default and, like B_Novo, without a handler here. A screen that wants this button
    // must both show it and wire it.
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro =
        ToolButton(ToolBar1, "B_Filtro", "&Filtro", TGlyphKind::Filter, "Filtra os dados", true);
    B_Atualiza = ToolButton(ToolBar1, "B_Atualiza", "A&tualiza", TGlyphKind::Refresh,
                            "Lê a lista novamente (F5)", true);
    B_Print = ToolButton(ToolBar1, "B_Print", "&Imprime", TGlyphKind::Print,
                         "Imprime relatório de conferência", true);
    B_Exporta = ToolButton(ToolBar1, "B_Exporta", "E&xporta", TGlyphKind::Export,
                           "Exporta a lista para uma planilha", true);
    B_Importa = ToolButton(ToolBar1, "B_Importa", "I&mporta", TGlyphKind::Import,
                           "Importa registros de uma planilha", true);
    B_Importa->SetVisible(false);
    Template_Separator3 = new TToolButton(ToolBar1, QStringLiteral("Template_Separator3"),
                                          TToolButton::TStyle::tbsDivider);
    B_Sair = ToolButton(ToolBar1, "B_Sair", "&Sair", TGlyphKind::Exit, "Fechar a janela", true);

    // The lambdas call the virtual methods when the click happens, not now. By then the derived
    // object is complete, so its override runs even though the wiring is done in the base
    // constructor.
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    B_Filtro->OnClick = [this](QObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };
    B_Exporta->OnClick = [this](QObject* s) { B_ExportaClick(s); };
    B_Importa->OnClick = [this](QObject* s) { B_ImportaClick(s); };
    B_Atualiza->OnClick = [this](QObject* s) { B_AtualizaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), Qt::Key_Insert);
    Altera1 = PopupMenu1->Add(QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                              Qt::ALT | Qt::Key_Return);
    Exclui1 = PopupMenu1->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                              Qt::CTRL | Qt::Key_Delete);
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    // Ctrl+F is the search box's, as in every list with a search bar; the filter moves over.
    Localizar1 = PopupMenu1->Add(QStringLiteral("Localizar1"), QStringLiteral("Locali&zar"),
                                 Qt::CTRL | Qt::Key_F);
    Filtro1 = PopupMenu1->Add(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                              Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    Atualiza1 =
        PopupMenu1->Add(QStringLiteral("Atualiza1"), QStringLiteral("A&tualiza"), Qt::Key_F5);
    Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                               Qt::CTRL | Qt::Key_P);
    Colunas1 = PopupMenu1->Add(QStringLiteral("Colunas1"), QStringLiteral("Co&lunas..."));
    N2 = PopupMenu1->Add(QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), Qt::ALT | Qt::Key_F4);
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Altera1->OnClick = [this](QObject* s) { Altera1Click(s); };
    Exclui1->OnClick = [this](QObject* s) { Exclui1Click(s); };
    Filtro1->OnClick = [this](QObject* s) { Filtro1Click(s); };
    Imprime1->OnClick = [this](QObject* s) { Imprime1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    Atualiza1->OnClick = [this](QObject* s) { Atualiza1Click(s); };
    Localizar1->OnClick = [this](QObject* s) { Localizar1Click(s); };
    Colunas1->OnClick = [this](QObject* s) { Colunas1Click(s); };
    SetPopupMenu(PopupMenu1);

    Panel_Localiza = new TPanel(this, QStringLiteral("Panel_Localiza"));
    Panel_Localiza->SetAlign(TAlign::alTop);
    Panel_Localiza->setFixedHeight(30);
    L_Localiza =
        new TLabel(Panel_Localiza, QStringLiteral("L_Localiza"), QStringLiteral("Locali&zar:"));
    E_Localiza = new TEdit(Panel_Localiza, QStringLiteral("E_Localiza"));
    E_Localiza->setPlaceholderText(QStringLiteral("Código ou descrição"));
    E_Localiza->setClearButtonEnabled(true);
    // Ties the label's access key, the letter after the ampersand in its caption, to the search
    // box. The translated captions carry their own ampersand, so the key changes with the
    // language.
    L_Localiza->SetFocusControl(E_Localiza);
    auto* searchRow = new QHBoxLayout(Panel_Localiza);
    searchRow->setContentsMargins(6, 3, 6, 3);
    searchRow->addWidget(L_Localiza);
    // The stretch factor of 1 gives the box the width left over by the label.
    searchRow->addWidget(E_Localiza, 1);
    Panel_Status = new TPanel(this, QStringLiteral("Panel_Status"));
    Panel_Status->SetAlign(TAlign::alBottom);
    Panel_Status->setFixedHeight(20);
    L_Contagem = new TLabel(Panel_Status, QStringLiteral("L_Contagem"));
    auto* statusRow = new QHBoxLayout(Panel_Status);
    statusRow->setContentsMargins(6, 1, 6, 1);
    statusRow->addWidget(L_Contagem);
    statusRow->addStretch();

    MainTable = new TQuery(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->SetDatabaseName(QStringLiteral("Data_Base"));
    // Posts and deletes stay in the query's cache until they are applied, and UPD_MainTable holds
    // the statements used for that. The derived screen supplies those statements together with the
    // SELECT.
    MainTable->SetCachedUpdates(true);
    UPD_MainTable = new TUpdateSQL(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->SetUpdateObject(UPD_MainTable);
    // These handlers use localizador_, which is created further down. MainTable must therefore
    // stay closed until the constructor has got past that point.
    MainTable->AfterOpen = [this](TDataSet* ds) { MainTableAfterOpen(ds); };
    MainTable->AfterPost = [this](TDataSet* ds) { MainTableAfterPost(ds); };
    MainTable->AfterDelete = [this](TDataSet* ds) { MainTableAfterDelete(ds); };
    DS_MainTable = new TDataSource(this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    DS_MainTable->SetDataSet(MainTable);
    // The link listens through the data source rather than through the query's own events, which
    // leaves AfterOpen, AfterPost and AfterDelete free for the handlers above.
    listaLink_ = std::make_unique<TListaLink>(this);
    listaLink_->SetDataSource(DS_MainTable);

    Q_Criterio_Filtro2 = new TQuery(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Q_Criterio_Filtro2->SetDatabaseName(QStringLiteral("Data_base"));
    Q_Criterio_Filtro2->SetCachedUpdates(true);
    // The statement selects from dual with a condition that is never true. It gives the query its
    // five text columns and no rows; the criteria are appended to the cache afterwards.
    for (const char* line : kCriteriaStatement)
        Q_Criterio_Filtro2->SQL().Add(QString::fromUtf8(line));
    Upd_Criterio = new TUpdateSQL(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    // The three statements hold nothing but an SQL comment. Having them lets the cached rows be
    // changed, inserted and deleted, though there is no table behind them to write to.
    Upd_Criterio->ModifySQL().Add(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio->InsertSQL().Add(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio->DeleteSQL().Add(QStringLiteral("/* inserido para permitir excluir */"));
    Q_Criterio_Filtro2->SetUpdateObject(Upd_Criterio);

    siLang_F_EntryGrid5 = new TTranslation(this, QStringLiteral("siLang_F_EntryGrid5"));
    TTranslation& t = *siLang_F_EntryGrid5;
    const QString none;
    struct Action {
        const char *button, *item, *pt, *es, *en;
    };
    // One row serves a button and, where item is set, the menu item with the same text. B_Localiza
    // has no item here because Localizar1 uses another caption, registered below. A null
    // translation becomes an empty string through the text helper.
    const Action actions[] = {
        {"B_Novo", "Novo1", "&Novo", "&Nuevo", "&New"},
        {"B_Altera", "Altera1", "&Altera", "&Edita", "&Edit"},
        {"B_Exclui", "Exclui1", "&Exclui", "&Borra", "&Delete"},
        {"B_Localiza", nullptr, "&Localiza", "En&contra", "&Find"},
        {"B_Pesquisa_Principal", nullptr, "&Pesquisa", nullptr, nullptr},
        {"B_Filtro", "Filtro1", "&Filtro", "&Filtro", "&Filter"},
        {"B_Atualiza", "Atualiza1", "A&tualiza", "Ac&tualiza", "Re&fresh"},
        {"B_Print", "Imprime1", "&Imprime", "&Imprime", "&Print"},
        {"B_Exporta", nullptr, "E&xporta", "E&xporta", "Ex&port"},
        {"B_Importa", nullptr, "I&mporta", "I&mporta", "I&mport"},
        {"B_Sair", "Sair1", "&Sair", "&Salir", "E&xit"},
    };
    auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
    for (const Action& a : actions) {
        t.AddCaption(text(a.button), text(a.pt), text(a.es), text(a.en));
        if (a.item) t.AddCaption(text(a.item), text(a.pt), text(a.es), text(a.en));
        // The lookup result is used without a null test, so a button name in the table must match
        // the name passed to ToolButton exactly. Renaming a button means changing both places.
        auto* button = findChild<TSpeedButton*>(text(a.button));
        // The hint is taken from the button itself and registered with a single text, so it must
        // already be set when this loop runs.
        t.AddHint(text(a.button), button->Hint());
    }
    t.AddMessage(QStringLiteral("IDS_0"), QStringLiteral("Listagem "), QStringLiteral("Listado"),
                 QStringLiteral("Report"));
    t.AddCaption(QStringLiteral("Localizar1"), QStringLiteral("Locali&zar"),
                 QStringLiteral("&Buscar"), QStringLiteral("Sear&ch"));
    t.AddCaption(QStringLiteral("L_Localiza"), QStringLiteral("Locali&zar:"),
                 QStringLiteral("&Buscar:"), QStringLiteral("Sear&ch:"));
    t.AddCaption(QStringLiteral("Colunas1"), QStringLiteral("Co&lunas..."),
                 QStringLiteral("Co&lumnas..."), QStringLiteral("Co&lumns..."));
    t.AddMessage(QStringLiteral("RestauraPadrao"), QStringLiteral("Restaurar padrão"),
                 QStringLiteral("Restaurar predeterminado"), QStringLiteral("Restore default"));
    t.AddMessage(QStringLiteral("ListaFiltro"), QStringLiteral("Filtro: %1"),
                 QStringLiteral("Filtro: %1"), QStringLiteral("Filter: %1"));
    t.AddMessage(QStringLiteral("ListaLocaliza"), QStringLiteral("Localizar: \"%1\""),
                 QStringLiteral("Buscar: \"%1\""), QStringLiteral("Search: \"%1\""));
    t.AddMessage(QStringLiteral("ListaOrdem"), QStringLiteral("Ordem: %1"),
                 QStringLiteral("Orden: %1"), QStringLiteral("Sorted by: %1"));
    t.AddMessage(QStringLiteral("ListaDecrescente"), QStringLiteral("%1 (decrescente)"),
                 QStringLiteral("%1 (descendente)"), QStringLiteral("%1 (descending)"));
    t.AddMessage(QStringLiteral("ListaTudo"), QStringLiteral("Todos os registros"),
                 QStringLiteral("Todos los registros"), QStringLiteral("All entries"));
    t.AddMessage(QStringLiteral("Listados1"), QStringLiteral("1 registro listado"),
                 QStringLiteral("1 registro listado"), QStringLiteral("1 entry listed"));
    t.AddMessage(QStringLiteral("Listados"), QStringLiteral("%1 registros listados"),
                 QStringLiteral("%1 registros listados"), QStringLiteral("%1 entries listed"));
    t.AddMessage(QStringLiteral("Contagem1"), QStringLiteral("1 registro"),
                 QStringLiteral("1 registro"), QStringLiteral("1 entry"));
    t.AddMessage(QStringLiteral("Contagem"), QStringLiteral("%1 registros"),
                 QStringLiteral("%1 registros"), QStringLiteral("%1 entries"));
    t.AddMessage(QStringLiteral("ContagemMais"), QStringLiteral("Mais de %1 registros"),
                 QStringLiteral("Más de %1 registros"), QStringLiteral("More than %1 entries"));
    t.AddMessage(QStringLiteral("DicaLocaliza"), QStringLiteral("Código ou descrição"),
                 QStringLiteral("Código o descripción"), QStringLiteral("Code or description"));

    localizador_ = new BrowseLocator(this, MainTable, E_Localiza, L_Contagem);
    // The locator supplies the number and this form supplies the wording. With more set, n is a
    // lower bound: in Portuguese, 1000 gives "Mais de 1.000 registros". Otherwise n is the count,
    // and 1 gives "1 registro". The language is read at each call.
    localizador_->CountText = [this](qint64 n, bool more) {
        const TTranslation& tr = *siLang_F_EntryGrid5;
        if (more)
            return tr.GetText(QStringLiteral("ContagemMais"))
                .arg(FormatSettings::LanguageLocale(tr.Language()).toString(n));
        return Quantidade(tr, "Contagem1", "Contagem", n);
    };
    // The search bar stays hidden until SetCamposLocaliza names at least one field to look in.
    Panel_Localiza->setVisible(false);
    AddMessageDialogTexts(t);

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

// Defined here because TListaLink is incomplete in the header, and unique_ptr needs the complete
// type to delete it. Moving the default into the header would not compile in the units that
// include it.
TF_EntryGrid5::~TF_EntryGrid5() = default;

// Replaces the Portuguese placeholder set in the constructor with the text for the current
// language. A derived override that skips this version keeps the Portuguese one.
void TF_EntryGrid5::FormCreate(QObject*) {
    E_Localiza->setPlaceholderText(siLang_F_EntryGrid5->GetText(QStringLiteral("DicaLocaliza")));
}

void TF_EntryGrid5::SetCamposLocaliza(const QStringList& fields) {
    localizador_->Fields = fields;
    Panel_Localiza->setVisible(!fields.isEmpty());
}

// The restrictions are read before MainTable opens because opening runs AfterOpen, which sets the
// buttons from those flags. If a derived screen opened the query earlier, AfterOpen ran with the
// flags still false; the call at the end of this method corrects the buttons in that case.
void TF_EntryGrid5::FormShow(QObject*) {
    // The criteria query must be open before the filter builder is used, since its rows are read
    // from there. FormClose closes it, which drops the cached criteria, so a window shown again
    // starts with none.
    Q_Criterio_Filtro2->Open();
    // The window paints before the database work starts.
    QCoreApplication::processEvents();
    const TUserRestrictions r = LeRestricoes();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
    if (!MainTable->Active()) MainTable->Open();
    RestauraColunas();
    Ativa_Desativa_Botoes();
}

// Called on every show but builds the chooser once: a second pass would take the user's own
// arrangement for the default layout. A screen without Grid gets no chooser, and its Colunas1 item
// is hidden.
void TF_EntryGrid5::RestauraColunas() {
    Colunas1->SetVisible(Grid != nullptr);
    if (colunas_ || !Grid) return;
    // The layout the screen opens with is the default "Restaurar padrão" gives back.
    // Kept in the settings of the workstation's account, apart for each suite user the host
    // names and for each company.
    const QString usuario = UsuarioAtual();
    // The three values go in through one arg call, which fills the markers together. Chained calls
    // would misread a percent sign in the encoded user name as a marker: user "a/b" becomes
    // "a%2Fb", and a later arg would replace its "%2". The encoding also keeps a slash in the name
    // from adding a level to the key. An empty user name becomes "-".
    const QString key =
        QStringLiteral("%1/usuario_%2/empresa_%3")
            .arg(objectName(),
                 usuario.isEmpty() ? QStringLiteral("-")
                                   : QString::fromLatin1(QUrl::toPercentEncoding(usuario)),
                 EmpresaAtual().toString());
    // The chooser must be created before the saved layout is loaded, as it takes the present
    // columns as the default. The handlers are attached after loading, so arranging the columns
    // during LoadSaved does not call Save through them.
    colunas_ = new ColumnChooser(this, Grid, key);
    colunas_->RestoreCaption = siLang_F_EntryGrid5->GetText(QStringLiteral("RestauraPadrao"));
    colunas_->LoadSaved();
    Grid->OnTitleContextMenu = [this](const QPoint& at) { colunas_->Popup(at); };
    Grid->OnColumnsArranged = [this](QObject*) { colunas_->Save(); };
}

void TF_EntryGrid5::Colunas1Click(QObject*) {
    if (!colunas_) return;
    // Under the titles, at their left.
    auto* view = static_cast<QTableView*>(Grid);
    // The header's position is relative to the view, so it is mapped to screen coordinates for the
    // popup. Using the header's x, and not 0, skips a row header if one is shown at the left.
    colunas_->Popup(view->mapToGlobal(
        QPoint(view->horizontalHeader()->x(), view->horizontalHeader()->geometry().bottom())));
}

void TF_EntryGrid5::FormClose(QObject*, TCloseAction&) {
    Q_Criterio_Filtro2->Close();
}

// The layout is saved before the query closes. The chooser is null when the form was never shown
// or has no Grid, and then there is nothing to save.
void TF_EntryGrid5::FormDestroy(QObject*) {
    if (colunas_) colunas_->Save();
    MainTable->Close();
}

void TF_EntryGrid5::FormKeyPress(QObject*, QChar& key) {
    EnterNavigation(this, key, false);
}

void TF_EntryGrid5::B_SairClick(QObject*) {
    Close();
}

void TF_EntryGrid5::B_AlteraClick(QObject*) {}

void TF_EntryGrid5::B_ExcluiClick(QObject*) {}

void TF_EntryGrid5::B_LocalizaClick(QObject*) {
    DefocusControl();
}

// The builder works on its own copy of the criteria. They are copied in so that it opens with the
// last accepted ones, and copied back when OK is set; cancelling therefore leaves the kept
// criteria as they were.
void TF_EntryGrid5::B_FiltroClick(QObject*) {
    F_FiltroGlobal2 = TForm::Create<TF_FiltroGlobal2>(this);
    // The guard releases the form and clears the pointer on every way out, including an exception
    // from Filtro. It runs after the last line of the method, so OK and Q_Criterio are still valid
    // there.
    const auto release = qScopeGuard([this] {
        F_FiltroGlobal2->Release();
        F_FiltroGlobal2 = nullptr;
    });
    CopiaCriterios(*Q_Criterio_Filtro2, *F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(*MainTable);
    if (F_FiltroGlobal2->OK) CopiaCriterios(*F_FiltroGlobal2->Q_Criterio, *Q_Criterio_Filtro2);
}

// The first view that is set is listed, in the order Grid, cxGridTV, cxGridBandTV; with none set
// the click does nothing. The heading, description and document title are all in place before
// Preview is called.
void TF_EntryGrid5::B_PrintClick(QObject*) {
    if (!Grid && !cxGridTV && !cxGridBandTV) return;
    // What the box holds is what the listing says it shows.
    localizador_->ApplyNow();
    // The listing lives for this print action only; its destructor clears F_Listagem5.
    std::unique_ptr<TF_Listagem5> listing(new TF_Listagem5(Application()));
    F_Listagem5 = listing.get();
    if (Grid)
        listing->CriaRelatorio(Grid);
    else if (cxGridTV)
        listing->CriaRelatorio(cxGridTV);
    else
        listing->CriaRelatorio(cxGridBandTV);
    const QString titulo = siLang_F_EntryGrid5->GetText(QStringLiteral("IDS_0")) + Caption();
    listing->QRLabel1->SetCaption(titulo);
    // The count is passed as a function because the number of listed rows is not known at this
    // point. For n = 1 it gives "1 registro listado", otherwise the plural with the formatted
    // number.
    listing->Descreve(DescricaoDaLista(), [this](qint64 n) {
        return Quantidade(*siLang_F_EntryGrid5, "Listados1", "Listados", n);
    });
    // The saved PDF and the printer job go by the listing's heading.
    listing->SetDocumentTitle(titulo.trimmed());
    listing->Preview();
}

// Joins up to three parts: filter, search and sort. For example, the rows (Código, =, 10) and (OU,
// Código, entre, 20, 30) give "Filtro: Código = 10 OU Código entre 20 E 30". Reading the rows
// moves the criteria query to its end, which does no harm to CopiaCriterios because it starts with
// First.
QString TF_EntryGrid5::DescricaoDaLista() {
    const TTranslation& t = *siLang_F_EntryGrid5;
    QStringList partes;
    // The criteria as the filter builder shows them, one after the other with their connector.
    QStringList criterios;
    TDataSet& c = *Q_Criterio_Filtro2;
    if (c.Active()) {
        // The columns are padded with blanks to a fixed width in the statement, so values are
        // trimmed before they are tested or joined.
        auto valor = [&c](const char* name) {
            return c.FieldByName(QString::fromLatin1(name))->AsString().trimmed();
        };
        for (c.First(); !c.Eof(); c.Next()) {
            const QString campo = valor("campo");
            if (campo.isEmpty()) continue;
            QStringList linha;
            // The connector is left out of the first criterion shown, as there is nothing before
            // it to connect. The test is on the lines collected so far, so a skipped row without a
            // field does not count as the first.
            if (!criterios.isEmpty()) linha << valor("conector");
            linha << campo << valor("operador") << valor("valor1");
            if (!valor("valor2").isEmpty()) linha << QStringLiteral("E") << valor("valor2");
            // Drops the empty pieces, such as the missing first value of an operator that takes
            // none, which would otherwise leave double blanks in the joined text. Qt treats a null
            // and an empty string as equal here.
            linha.removeAll(QString());
            criterios << linha.join(QLatin1Char(' '));
        }
    }
    if (!criterios.isEmpty())
        partes << t.GetText(QStringLiteral("ListaFiltro")).arg(criterios.join(QLatin1Char(' ')));
    // The search text counts only while its bar is visible; on a screen without search fields the
    // box is ignored.
    if (Panel_Localiza->isVisible() && !E_Localiza->Text().trimmed().isEmpty())
        partes << t.GetText(QStringLiteral("ListaLocaliza")).arg(E_Localiza->Text().trimmed());
    // A descending sort is built in two steps: the caption "Nome" first becomes "Nome
    // (decrescente)", and that goes into "Ordem: %1".
    if (!ordem_.isEmpty())
        partes << t.GetText(QStringLiteral("ListaOrdem"))
                      .arg(ordemDescendente_
                               ? t.GetText(QStringLiteral("ListaDecrescente")).arg(ordem_)
                               : ordem_);
    return partes.isEmpty() ? t.GetText(QStringLiteral("ListaTudo"))
                            : partes.join(QStringLiteral("  ·  "));
}

void TF_EntryGrid5::B_ExportaClick(QObject*) {
    if (!Grid) return;
    TTransferColumns columns;
    // Columns are taken in the order seen on screen, so the spreadsheet follows the user's
    // arrangement. Hidden ones are left out.
    for (TColumn* c : Grid->ColumnsInViewOrder()) {
        if (!c->Visible()) continue;
        TField* field = c->Field();
        // A column without a field is still exported, with its type given as unknown.
        columns.push_back({c->FieldName(), c->Title()->Caption(), c->Width(),
                           field ? field->DataType() : TFieldType::ftUnknown, c->ValueTexts()});
    }
    ExportList(this, *MainTable, columns, siLang_F_EntryGrid5->Language(), Caption());
}

void TF_EntryGrid5::B_ImportaClick(QObject*) {}

void TF_EntryGrid5::B_AtualizaClick(QObject*) {
    // Text typed but not yet applied goes into the search first, so the refresh reads the list for
    // what the box now holds.
    localizador_->ApplyNow();
    localizador_->Refresh();
}

void TF_EntryGrid5::Atualiza1Click(QObject*) {
    B_Atualiza->Click();
}

void TF_EntryGrid5::Localizar1Click(QObject*) {
    // Without search fields the bar is hidden, and the shortcut does nothing instead of moving the
    // focus to an unseen box.
    if (!Panel_Localiza->isVisible()) return;
    E_Localiza->setFocus(Qt::ShortcutFocusReason);
    E_Localiza->selectAll();
}

void TF_EntryGrid5::Novo1Click(QObject*) {
    B_Novo->Click();
}
void TF_EntryGrid5::Altera1Click(QObject*) {
    B_Altera->Click();
}
void TF_EntryGrid5::Exclui1Click(QObject*) {
    B_Exclui->Click();
}
void TF_EntryGrid5::Filtro1Click(QObject*) {
    B_Filtro->Click();
}
void TF_EntryGrid5::Imprime1Click(QObject*) {
    B_Print->Click();
}
void TF_EntryGrid5::Sair1Click(QObject*) {
    B_Sair->Click();
}

// Sorts the query behind the clicked column's grid. A missing column, a grid without a data source
// or a dataset that is not a TQuery ends the call with nothing changed.
void TF_EntryGrid5::CliqueTitulo(TColumn* Column) {
    if (!Column || !Column->Grid()->DataSource()) return;
    auto* query = qobject_cast<TQuery*>(Column->Grid()->DataSource()->DataSet());
    if (!query) return;
    // The sort runs inside KeepingCurrent so that the user stays on the same entry although the
    // query is read again in another order.
    localizador_->KeepingCurrent([&] {
        OrdenaPorTitulo(*query, Column->FieldName(), {}, TWhereMarkerRule::WhenTextHasNone);
    });
    // Recorded after the sort has returned. If sorting throws, the listing goes on describing the
    // previous order.
    ordem_ = Column->Title()->Caption();
    ordemDescendente_ = false;
    // The title shows the order the list now has (a title click always sorts ascending).
    if (auto* grid = qobject_cast<QTableView*>(Column->Grid())) {
        grid->horizontalHeader()->setSortIndicatorShown(true);
        grid->horizontalHeader()->setSortIndicator(Column->Index(), Qt::AscendingOrder);
    }
}

// The column passed in is ignored; the view's focused column decides the sort. The view is also
// looked up by name among this form's components, and one not found there is left alone.
void TF_EntryGrid5::CliqueTituloCxGrid(TcxGridTableView* pGrid, TcxGridDBColumn*) {
    if (!pGrid) return;
    TcxGridDBColumn* column = pGrid->Controller()->FocusedColumn();
    auto* view = qobject_cast<TcxGridTableView*>(FindComponent(pGrid->objectName()));
    if (!column || !view || !view->DataController()->DataSource()) return;
    auto* query = qobject_cast<TQuery*>(view->DataController()->DataSource()->DataSet());
    if (!query) return;
    // The direction is the opposite of the column's present ascending order: ascending gives DESC,
    // while descending or unsorted gives ASC. It is worked out before sorting and kept in the
    // variable, so ordemDescendente_ records the direction actually requested.
    const QString direction = Iif(column->SortOrder() == TcxDataSortOrder::soAscending,
                                  QStringLiteral("DESC"), QStringLiteral("ASC"))
                                  .toString();
    OrdenaPorTitulo(*query, column->DataBinding()->FieldName(), direction,
                    TWhereMarkerRule::WhenTextHasNone);
    ordem_ = column->Caption();
    ordemDescendente_ = direction == QLatin1String("DESC");
}

// The handlers for open, post and delete do the same two things, as each event can change whether
// there is a current row and how many are listed. A derived override has to call this version, or
// the buttons and the count go stale.
void TF_EntryGrid5::MainTableAfterOpen(TDataSet*) {
    Ativa_Desativa_Botoes();
    localizador_->RecountLater();
}
void TF_EntryGrid5::MainTableAfterPost(TDataSet*) {
    Ativa_Desativa_Botoes();
    localizador_->RecountLater();
}
void TF_EntryGrid5::MainTableAfterDelete(TDataSet*) {
    Ativa_Desativa_Botoes();
    localizador_->RecountLater();
}

// Can be called at any time after construction, even with the query closed, and repeating it is
// harmless. With an empty list and no restrictions, B_Novo and B_Importa are enabled, while
// B_Exporta and the visible B_Altera, B_Exclui and B_Print are disabled.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->SetEnabled(!NO_Insert);
    // Active is tested first, so a closed query counts as having no row and IsEmpty is not asked
    // of it.
    const bool hasRow = MainTable->Active() && !MainTable->IsEmpty();
    // A hidden button keeps whatever state it has: the screen has no use for it.
    if (B_Altera->Visible()) B_Altera->SetEnabled(hasRow);
    if (B_Exclui->Visible()) B_Exclui->SetEnabled(hasRow && !NO_Delete);
    if (B_Print->Visible()) B_Print->SetEnabled(hasRow);
    B_Exporta->SetEnabled(hasRow);
    B_Importa->SetEnabled(!NO_Insert);
    // The menu items copy the state of their buttons, so these lines must stay after the ones that
    // set the buttons. A rule added for a button then reaches its menu item without being written
    // twice.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}
