/*
 * Builds the window that lists the rows of quira_fis.inconsistencia_contabilizacao and the report
 * that prints them. One query feeds the grid, the detail text under it and the report through
 * DS_Inconsistencia, so the query and that source must exist before CriaGrade and CriaRelatorio
 * bind to them. The column table kColunas supplies the grid's columns and the report's headings
 * alike. Company and period are stored by FormCreate and reach the report's labels when printing
 * starts. TF_Erro::MostraInconsistencias reopens the query, shows the window if it has rows, and
 * has the table emptied afterwards.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "data/U_QUIRA.h"
#include "platform/base/FormatSettings.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReport.h"
#include "platform/print/TReportBand.h"
#include "platform/print/items/TReportDBText.h"
#include "platform/print/items/TReportLabel.h"
#include "platform/print/items/TReportLine.h"
#include "platform/print/items/TReportMemo.h"
#include "platform/print/items/TReportSysData.h"
#include "platform/ui/controls/Align.h"
#include "platform/ui/controls/Glyphs.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/dbcontrols/TDBText.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"
#include "platform/ui/grid/TcxDataSummary.h"
#include "platform/ui/grid/TcxGrid.h"
#include "platform/ui/grid/TcxGridDBColumn.h"
#include "platform/ui/grid/TcxGridDBTableView.h"

#include <QEvent>

namespace {

// Returns the explanation twice: i.* brings descricao_erro whole, for the detail text and the
// printed memo, and descricao holds its first 250 characters for the grid's column. Both names are
// bound by text further down, so renaming the alias here leaves the grid's column without its
// field.
const char* const kInconsistencias[] = {"select i.*,",
                                        "       substr(i.descricao_erro, 1, 250) descricao",
                                        "  from quira_fis.inconsistencia_contabilizacao i",
                                        "order by i.data,",
                                        "         i.especie",
                                        " "};

// One column as both the grid and the report's header use it: campo is the query's field name and
// also ends the names of the objects created for it; titulo is UTF-8 and is decoded with fromUtf8.
struct TColuna {
    const char* campo;
    const char* titulo;
    int largura; // 0: what the others leave
};
// The order is shared by position with colunas in CriaGrade and esquerdas in CriaRelatorio, and
// both loops run to 6. A column added, removed or moved here needs the same change in those arrays
// and in the loop limits.
const TColuna kColunas[] = {{"CODIGO_EMPRESA", "Empresa", 76},
                            {"DATA", "Data", 74},
                            {"CHAVE", "Chave", 69},
                            {"ESPECIE", "Espécie", 126},
                            {"DOCUMENTO", "Documento", 146},
                            {"DESCRICAO", "Descrição", 0}};

// The printed page, in millimetres from the left margin and the band's top.
constexpr double kLarguraLinha = 202.142;

QFont Arial(int points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Adds a caption to a band, placed in millimetres. The width starts at 0; a caller that needs a
// fixed box sets its own width and turns auto-size off afterwards, as pplbEmpresa does with
// 113.242.
TReportLabel* Rotulo(TReportBand* band, const QString& name, const QString& caption, double left,
                     double top, const QFont& font) {
    auto* label = band->Add<TReportLabel>(name);
    label->SetCaption(caption);
    label->SetFont(font);
    label->SetBounds(left, top, 0, 4.233);
    return label;
}

// What the window tells above the list, in the session's language.
QString TextoRecusa() {
    // Spanish for 2, English for 3; any other language number falls to the Portuguese text.
    switch (TLanguageDispatcher::MainLanguage()) {
    case 2:
        return QStringLiteral("La exclusión fue rechazada y no se excluyó nada: hay asientos "
                              "contables que lo usan. Vea abajo por qué.");
    case 3:
        return QStringLiteral("The deletion was refused and nothing was deleted: accounting "
                              "entries use it. See why below.");
    default:
        return QStringLiteral("A exclusão foi recusada e nada foi excluído: há lançamentos "
                              "contábeis que o usam. Veja abaixo o motivo.");
    }
}

// Gives the texts above and below the grid the same look, and returns the label it was given. The
// background has to be filled explicitly, since a QLabel otherwise lets its parent show through
// and the white would not appear. The 6 above and 6 below are the 12 that CriaGrade adds to its
// heights, so the two must change together.
QLabel* Faixa(QLabel* label) {
    label->setWordWrap(true);
    label->setContentsMargins(8, 6, 8, 6);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

// Draws a horizontal rule: the height of 0 keeps it flat at the given top.
void Linha(TReportBand* band, const QString& name, double top) {
    band->Add<TReportLine>(name)->SetBounds(0, top, kLarguraLinha, 0);
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    SetBorderIcons(TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(885, 560);

    ToolButton1 =
        new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), TToolButton::TStyle::tbsDivider);
    B_Imprime = new TSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    B_Imprime->SetHint(QStringLiteral("Imprimir o relatório"));
    B_Imprime->SetShowHint(true);
    B_Imprime->SetGlyph(TGlyphKind::Print);
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };

    Q_Inconsistencia = new TQuery(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* line : kInconsistencias)
        Q_Inconsistencia->SQL().Add(QString::fromUtf8(line));
    DS_Inconsistencia = new TDataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    CriaGrade();
    CriaRelatorio();

    // Opened last, once everything that shows its rows is attached. If this fails, the exception
    // leaves the constructor, so the caller in TF_Erro has no form to release, but it still clears
    // the stored rows before passing the error on.
    Q_Inconsistencia->Open();
}

void TF_ProcessarContabilizacaoInconsistencia::CriaGrade() {
    // Above the list: the refusal itself, so that no one looks for a deleted row.
    lblRecusa = new TLabel(this, QStringLiteral("lblRecusa"), TextoRecusa());
    lblRecusa->SetAutoSize(false);
    lblRecusa->SetAlign(TAlign::alTop);
    // The font turns bold before the height is measured from it, because the bold metrics are the
    // ones that count. With a font height of 16 the label gets 2 * 16 + 12 = 44.
    QFont negrito = lblRecusa->font();
    negrito.setBold(true);
    lblRecusa->setFont(negrito);
    Faixa(lblRecusa);
    // Room for the line wrapped once in a narrow window, margins included.
    lblRecusa->setFixedHeight(2 * lblRecusa->fontMetrics().height() + 12);
    // Under it: the current row's explanation whole (the grid's column holds a cut of it).
    DBTextDetalhe = new TDBText(this, QStringLiteral("DBTextDetalhe"));
    ::SetAlign(DBTextDetalhe, TAlign::alBottom);
    // A minimum of three lines plus the margins: a font height of 16 gives 3 * 16 + 12 = 60.
    DBTextDetalhe->setMinimumHeight(3 * DBTextDetalhe->fontMetrics().height() + 12);
    DBTextDetalhe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the user mark and copy the explanation, which the label would not allow by default.
    DBTextDetalhe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Faixa(DBTextDetalhe);
    DBTextDetalhe->SetDataSource(DS_Inconsistencia);
    DBTextDetalhe->SetDataField(QStringLiteral("DESCRICAO_ERRO"));

    cxGrid1 = new TcxGrid(this, QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(TAlign::alClient);
    cxGrid1DBTableView1 = new TcxGridDBTableView(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->DataController()->SetDataSource(DS_Inconsistencia);
    cxGrid1DBTableView1->OptionsView().SetFooter(true);
    // Addresses of the member pointers, so that the loop can fill each field as it creates its
    // column. They stand in the order of kColunas; a swap would leave a field pointing at another
    // column.
    TcxGridDBColumn** colunas[] = {
        &cxGrid1DBTableView1CODIGO_EMPRESA, &cxGrid1DBTableView1DATA,
        &cxGrid1DBTableView1CHAVE,          &cxGrid1DBTableView1ESPECIE,
        &cxGrid1DBTableView1DOCUMENTO,      &cxGrid1DBTableView1DESCRICAO};
    for (int i = 0; i < 6; ++i) {
        const TColuna& c = kColunas[i];
        auto* column = cxGrid1DBTableView1->CreateColumn(QStringLiteral("cxGrid1DBTableView1") +
                                                         QString::fromLatin1(c.campo));
        column->SetCaption(QString::fromUtf8(c.titulo));
        column->DataBinding()->SetFieldName(QString::fromLatin1(c.campo));
        column->SetHeaderAlignmentHorz(TAlignment::taCenter);
        // The description has width 0 in the table and is skipped here; AjustaDescricao sizes it
        // once the columns exist.
        if (c.largura > 0) column->SetWidth(c.largura);
        *colunas[i] = column;
    }
    // Has to follow the loop, which sets the column pointer the row count is attached to.
    cxGrid1DBTableView1->Summary().AddFooterItem(
        cxGrid1DBTableView1CODIGO_EMPRESA, TcxSummaryKind::skCount, QStringLiteral("Total:,0"));
    cxGrid1DBTableView1->viewport()->installEventFilter(this);
    // Sets the first width directly; from then on the event filter repeats it whenever the
    // viewport is resized.
    AjustaDescricao();
}

// Lays the report out once, in millimetres, as a page header, a detail band for the rows and a
// page footer. The company and period labels stay empty here because their texts are not known
// while the constructor runs.
void TF_ProcessarContabilizacaoInconsistencia::CriaRelatorio() {
    Relatorio = new TReport(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->SetUnits(TReportUnits::ruMillimetres);
    Relatorio->SetPaperSize(QSizeF(210.079, 296.863));
    Relatorio->SetOrientation(QPageLayout::Portrait);
    Relatorio->SetMarginsMm(QMarginsF(6.35, 6.35, 6.35, 19.05));
    Relatorio->SetFont(Arial(8));
    Relatorio->SetReportTitle(QStringLiteral("Relação Inconsistências Contabilização"));
    Relatorio->SetDataSource(DS_Inconsistencia);
    Relatorio->BeforePrint = [this](TReport& r) { RelatorioBeforePrint(r); };

    TReportBand* header =
        Relatorio->AddBand(TBandType::btPageHeader, QStringLiteral("ppHeaderBand1"));
    header->SetHeight(38.1);
    TReportLabel* titulo = Rotulo(header, QStringLiteral("ppLabelTitulo"),
                                  QStringLiteral("Relação Inconsistências Contabilização"), 99.748,
                                  11.377, Arial(14, true));
    // Replaces the zero-width bounds Rotulo gave: right justification needs a box of known width,
    // here ending at 99.748 + 97.102 = 196.85.
    titulo->SetBounds(99.748, 11.377, 97.102, 5.821);
    titulo->SetAlignment(TAlignment::taRightJustify);
    titulo->SetAutoSize(false);
    Linha(header, QStringLiteral("ppLineTitulo"), 18.256);
    const QFont cabecalho = Arial(9, false, true);
    Rotulo(header, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 0.794, 20.638,
           cabecalho);
    pplbEmpresa =
        Rotulo(header, QStringLiteral("pplbEmpresa"), QString(), 15.61, 20.638, cabecalho);
    pplbEmpresa->SetWidth(113.242);
    pplbEmpresa->SetAutoSize(false);
    Rotulo(header, QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"), 2.117, 25.4,
           cabecalho);
    pplbPeriodo = Rotulo(header, QStringLiteral("pplbPeriodo"), QString(), 15.61, 25.4, cabecalho);
    pplbPeriodo->SetWidth(67.733);
    pplbPeriodo->SetAutoSize(false);
    Linha(header, QStringLiteral("ppLineColunas1"), 32.808);
    Linha(header, QStringLiteral("ppLineColunas2"), 37.306);
    // Left edges of the headings, one for each entry of kColunas. They need not equal the left
    // edges of the values: CHAVE is headed at 40.217, while its right-justified values end at
    // 30.956 + 17.463 = 48.419.
    const double esquerdas[] = {0.794, 13.229, 40.217, 49.477, 86.519, 107.95};
    for (int i = 0; i < 6; ++i)
        Rotulo(header, QStringLiteral("ppLabelColuna") + QString::fromLatin1(kColunas[i].campo),
               QString::fromUtf8(kColunas[i].titulo), esquerdas[i], 33.338, Arial(8));

    TReportBand* detail = Relatorio->AddBand(TBandType::btDetail, QStringLiteral("ppDetailBand1"));
    detail->SetHeight(3.704);
    struct TCampo {
        const char* campo;
        double left, width;
        bool direita;
    };
    // Five of the six columns, each on a single line of fixed width. The description is added
    // apart, as a memo, because its text may need several lines.
    const TCampo campos[] = {{"CODIGO_EMPRESA", 0.529, 11.113, true},
                             {"DATA", 13.229, 16.933, false},
                             {"CHAVE", 30.956, 17.463, true},
                             {"ESPECIE", 49.213, 35.983, false},
                             {"DOCUMENTO", 86.519, 20.638, false}};
    for (const TCampo& c : campos) {
        auto* text =
            detail->Add<TReportDBText>(QStringLiteral("ppDB") + QString::fromLatin1(c.campo));
        text->SetDataField(QString::fromLatin1(c.campo));
        text->SetBounds(c.left, 0, c.width, 3.704);
        text->SetAutoSize(false);
        if (c.direita) text->SetAlignment(TAlignment::taRightJustify);
    }
    auto* memo = detail->Add<TReportMemo>(QStringLiteral("ppDBDESCRICAO_ERRO"));
    memo->SetDataField(QStringLiteral("DESCRICAO_ERRO"));
    memo->SetBounds(107.95, 0, 85.461, 3.704);
    // Stretching works with the word wrap: a long explanation continues on further lines instead
    // of being held to the 3.704 of one row.
    memo->SetStretch(true);
    memo->SetWordWrap(true);

    TReportBand* footer =
        Relatorio->AddBand(TBandType::btPageFooter, QStringLiteral("ppFooterBand1"));
    footer->SetHeight(5.027);
    Linha(footer, QStringLiteral("ppLineRodape"), 0);
    const QFont rodape = Arial(9);
    Rotulo(footer, QStringLiteral("ppLabelSistema"),
           QStringLiteral("Quira - Sistemas Corporativos - RB"), 0, 0.529, rodape);
    Rotulo(footer, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 138.377, 0.529,
           rodape);
    auto* emissao = footer->Add<TReportSysData>(QStringLiteral("ppSystemVariableData"));
    emissao->SetKind(TSysDataKind::sdDate);
    emissao->SetFont(rodape);
    emissao->SetBounds(153.723, 0.529, 0, 4.233);
    Rotulo(footer, QStringLiteral("ppLabelPagina"), QStringLiteral("Pag.:"), 178.859, 0.529,
           rodape);
    auto* pagina = footer->Add<TReportSysData>(QStringLiteral("ppSystemVariablePagina"));
    pagina->SetKind(TSysDataKind::sdPageNumber);
    pagina->SetFont(rodape);
    // Right-aligned up to the right margin.
    pagina->SetBounds(194.998, 0.529, Relatorio->PrintableWidthMm() - 194.998, 4.233);
    pagina->SetAlignment(TAlignment::taRightJustify);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    // The name is kept in a field because the label it belongs to is filled later, by
    // RelatorioBeforePrint. A company value that is not a number converts to 0, and the name is
    // then looked up for 0.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString inicio = FormatSettings::DateToStr(DataServidor().date());
    const QString fim = FormatSettings::DateToStr(DataServidor().date());
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

// Sets the device and the print dialog on each click, then prints; the report calls
// RelatorioBeforePrint through BeforePrint, which puts the company and period in the header.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    Relatorio->SetOutputDevice(TOutputDevice::odPrinter);
    Relatorio->SetShowPrintDialog(true);
    Relatorio->Print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(TReport&) {
    pplbEmpresa->SetCaption(sEmpresaContabil);
    pplbPeriodo->SetCaption(sPeriodoContabil);
}

bool TF_ProcessarContabilizacaoInconsistencia::eventFilter(QObject* watched, QEvent* e) {
    // The event type is tested first, so the grid's view is not touched for other events. The
    // event still goes on to the base class, so the viewport handles its own resize as usual.
    if (e->type() == QEvent::Resize && watched == cxGrid1DBTableView1->viewport())
        AjustaDescricao();
    return TF_Single_Form5::eventFilter(watched, e);
}

// The description column takes what the fixed columns leave.
void TF_ProcessarContabilizacaoInconsistencia::AjustaDescricao() {
    // The pointer is null until CriaGrade has created the column, and there is nothing to size
    // before that.
    if (!cxGrid1DBTableView1DESCRICAO) return;
    // The fixed widths add up to 76 + 74 + 69 + 126 + 146 = 491; the description adds 0, so its
    // own width never counts against it.
    int usada = 0;
    for (const TColuna& c : kColunas)
        usada += c.largura;
    const int livre = cxGrid1DBTableView1->viewport()->width() - usada;
    // A viewport of 860 leaves 860 - 491 = 369 for the description. One of 600 would leave 109, so
    // the floor of 120 applies and the columns together become wider than the view.
    cxGrid1DBTableView1DESCRICAO->SetWidth(qMax(120, livre));
}
