#include "DemoData.h"

#include "CompanyLogo.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"

#include <QVariant>

namespace {

struct THistorico {
    const char* descricao;
    char tipo;
    int partidaSimples;
    int ecd; // -1: left empty
};

// Entry n of this list gets ID_HISTORICO n (from the sequence) and code 100 + n.
const THistorico kHistoricos[] = {
    {"PAGAMENTO A FORNECEDORES", 'D', 0, 0},
    {"RECEBIMENTO DE CLIENTES", 'C', 0, 0},
    {"DEPÓSITO BANCÁRIO EM CONTA CORRENTE", 'D', 0, 0},
    {"SAQUE EM CONTA CORRENTE", 'C', 0, 0},
    {"TRANSFERÊNCIA ENTRE CONTAS BANCÁRIAS", 'A', 0, 0},
    {"PAGAMENTO DE SALÁRIOS", 'D', 0, 0},
    {"PAGAMENTO DE FÉRIAS", 'D', 0, 0},
    {"PAGAMENTO DE 13º SALÁRIO", 'D', 0, 0},
    {"RECOLHIMENTO DE INSS", 'D', 0, 0},
    {"RECOLHIMENTO DE FGTS", 'D', 0, 0},
    {"RECOLHIMENTO DE IRRF", 'D', 0, 0},
    {"RECOLHIMENTO DE ICMS", 'D', 0, 0},
    {"RECOLHIMENTO DE PIS", 'D', 0, 0},
    {"RECOLHIMENTO DE COFINS", 'D', 0, 0},
    {"RECOLHIMENTO DE ISS", 'D', 0, 0},
    {"APROPRIAÇÃO DE ICMS SOBRE VENDAS", 'A', 0, 0},
    {"VENDA DE MERCADORIAS À VISTA", 'C', 0, 1},
    {"VENDA DE MERCADORIAS A PRAZO", 'C', 0, 1},
    {"COMPRA DE MERCADORIAS PARA REVENDA", 'D', 0, 1},
    {"DEVOLUÇÃO DE VENDAS", 'D', 0, 0},
    {"DEVOLUÇÃO DE COMPRAS", 'C', 0, 0},
    {"PAGAMENTO DE ALUGUEL", 'D', 0, 0},
    {"PAGAMENTO DE ENERGIA ELÉTRICA", 'D', 0, 0},
    {"PAGAMENTO DE ÁGUA E ESGOTO", 'D', 0, 0},
    {"PAGAMENTO DE TELEFONE E INTERNET", 'D', 0, 0},
    {"TARIFAS BANCÁRIAS", 'D', 0, 0},
    {"JUROS PAGOS", 'D', 0, 0},
    {"JUROS RECEBIDOS", 'C', 0, 0},
    {"DESCONTOS CONCEDIDOS", 'D', 0, 0},
    {"DESCONTOS OBTIDOS", 'C', 0, 0},
    {"RENDIMENTO DE APLICAÇÃO FINANCEIRA", 'C', 0, 0},
    {"APLICAÇÃO FINANCEIRA", 'D', 0, 0},
    {"RESGATE DE APLICAÇÃO FINANCEIRA", 'C', 0, 0},
    {"DEPRECIAÇÃO DO MÊS", 'A', 1, 0},
    {"AMORTIZAÇÃO DO MÊS", 'A', 1, 0},
    {"PROVISÃO PARA FÉRIAS", 'A', 1, 0},
    {"PROVISÃO PARA 13º SALÁRIO", 'A', 1, 0},
    {"ADIANTAMENTO A FORNECEDORES", 'D', 0, 0},
    {"ADIANTAMENTO DE CLIENTES", 'C', 0, 0},
    {"ADIANTAMENTO DE SALÁRIOS", 'D', 0, -1},
    {"EMPRÉSTIMO BANCÁRIO RECEBIDO", 'C', 0, -1},
    {"PAGAMENTO DE EMPRÉSTIMO BANCÁRIO", 'D', 0, -1},
    {"AQUISIÇÃO DE IMOBILIZADO", 'D', 0, -1},
    {"BAIXA DE IMOBILIZADO", 'C', 0, -1},
    {"INTEGRALIZAÇÃO DE CAPITAL SOCIAL", 'C', 0, 0},
    {"DISTRIBUIÇÃO DE LUCROS", 'D', 0, 0},
    {"PAGAMENTO DE PRÓ-LABORE", 'D', 0, 0},
    {"COMPENSAÇÃO DE CHEQUE", 'A', 0, 0},
    {"CHEQUE DEVOLVIDO POR INSUFICIÊNCIA DE FUNDOS", 'D', 0, 0},
    {"VALOR REF. NOTA FISCAL", 'A', 0, 1},
    {"AJUSTE DE SALDO", 'A', 1, 0},
    {"TRANSFERÊNCIA DE SALDO ENTRE CONTAS CONTÁBEIS", 'A', 1, 0},
    {"ENCERRAMENTO DO EXERCÍCIO", 'A', 1, 0},
    {"ESTORNO DE PAGAMENTO A FORNECEDORES", 'C', 0, 0},
    {"ESTORNO DE RECEBIMENTO DE CLIENTES", 'D', 0, 0},
    {"ESTORNO DE DEPÓSITO BANCÁRIO", 'C', 0, 0},
    {"ESTORNO DE VENDA DE MERCADORIAS", 'D', 0, 1},
    {"ESTORNO DE COMPRA DE MERCADORIAS", 'C', 0, 0},
    {"ESTORNO DE JUROS PAGOS", 'C', 0, 0},
    {"ESTORNO DE LANÇAMENTO", 'A', 0, 0},
};

// Reversal links by list position (1-based): entry → its reversal entry.
const int kEstornos[][2] = {{1, 54}, {54, 1},  {2, 55},  {55, 2},
                            {3, 56}, {17, 57}, {19, 58}, {27, 59}};

struct TLancamento {
    int empresa;
    const char* data;
    const char* especie;
    const char* documento;
    int historico; // list position
    const char* complemento;
    char natureza;
    double valor;
};

const TLancamento kLancamentos[] = {
    {1, "2024-03-01 00:00:00", "NF-E", "000123", 19, "FORNECEDOR ALFA", 'D', 15230.00},
    {1, "2024-03-04 00:00:00", "BOLETO", "84512", 1, "FORNECEDOR ALFA", 'D', 15230.00},
    {1, "2024-03-05 00:00:00", "NF-E", "004511", 17, "CLIENTE BETA", 'C', 3420.50},
    {1, "2024-03-05 00:00:00", "RECIBO", "77", 2, "CLIENTE BETA", 'C', 3420.50},
    {1, "2024-03-07 00:00:00", "EXTRATO", "MAR/2024", 26, "TARIFA DE MANUTENÇÃO", 'D', 89.90},
    {1, "2024-03-10 00:00:00", "FOLHA", "03/2024", 6, "FOLHA DE MARÇO", 'D', 48210.33},
    {1, "2024-03-11 00:00:00", "BOLETO", "99120", 22, "ALUGUEL DA SEDE", 'D', 7800.00},
    {1, "2024-03-12 00:00:00", "BOLETO", "84512", 54, "PAGAMENTO EM DUPLICIDADE", 'C', 15230.00},
    {1, "2024-03-15 00:00:00", "GUIA", "DARF 03/2024", 11, "IRRF SOBRE SALÁRIOS", 'D', 5310.12},
    {1, "2024-03-20 00:00:00", "EXTRATO", "MAR/2024", 27, "JUROS DE MORA", 'D', 120.45},
    {2, "2024-03-02 00:00:00", "NF-E", "000988", 17, "CLIENTE GAMA", 'C', 980.00},
    {2, "2024-03-06 00:00:00", "CHEQUE", "000451", 3, "DEPÓSITO DO DIA", 'D', 980.00},
    {2, "2024-03-08 00:00:00", "NF-E", "001200", 19, "FORNECEDOR DELTA", 'D', 2310.75},
    {2, "2024-03-09 00:00:00", "BOLETO", "55301", 1, "FORNECEDOR DELTA", 'D', 2310.75},
    {2, "2024-03-18 00:00:00", "GUIA", "GPS 03/2024", 9, "INSS DA FOLHA", 'D', 1890.00},
    {2, "2024-03-25 00:00:00", "RECIBO", "12", 47, "PRÓ-LABORE DOS SÓCIOS", 'D', 6000.00},
};

void Exec(TSqliteConnection& oracle, const QString& sql, const QVariantList& values) {
    auto stmt = oracle.Prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        stmt->Bind(i + 1, values[i]);
    stmt->Execute();
}

} // namespace

void TDemoData::Seed(sqlite3* db) {
    // Through the Oracle dialect, as the suite's own scripts write it.
    auto oracle = TSqliteConnection::Adopt(db, std::make_shared<TOracleDialect>());
    Exec(*oracle,
         QStringLiteral("insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) "
                        "values (?1, ?2, ?3)"),
         {1, QStringLiteral("QUIRA DEMONSTRAÇÕES COMERCIAIS LTDA"), TCompanyLogo::Bitmap()});
    Exec(*oracle,
         QStringLiteral(
             "insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (?1, ?2)"),
         {2, QStringLiteral("Indústria e Comércio São João Ltda")});

    int position = 0;
    for (const THistorico& h : kHistoricos) {
        ++position;
        Exec(*oracle,
             QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                            "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, ENVIA_NUM_LANC_ECD) "
                            "values (QUIRA_FIS.SQ_HISTORICO.NEXTVAL, ?1, ?2, ?3, ?4, ?5)"),
             {100 + position, QString::fromUtf8(h.descricao), QString(QChar::fromLatin1(h.tipo)),
              h.partidaSimples, h.ecd < 0 ? QVariant() : QVariant(h.ecd)});
    }
    for (const auto& link : kEstornos)
        Exec(*oracle,
             QStringLiteral(
                 "update QUIRA_FIS.HISTORICO set ID_HISTORICO_ESTORNO = "
                 "(select ID_HISTORICO from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ?2) "
                 "where CODIGO_HISTORICO = ?1"),
             {100 + link[0], 100 + link[1]});

    int id = 0;
    for (const TLancamento& l : kLancamentos)
        Exec(*oracle,
             QStringLiteral(
                 "insert into QUIRA_FIS.LANCAMENTO_CONTABIL (ID_LANCAMENTO, CODIGO_EMPRESA, "
                 "DATA, ESPECIE, DOCUMENTO, ID_HISTORICO, COMPLEMENTO, NATUREZA, VALOR) "
                 "select ?1, ?2, ?3, ?4, ?5, ID_HISTORICO, ?7, ?8, ?9 "
                 "from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ?6"),
             {++id, l.empresa, QString::fromLatin1(l.data), QString::fromLatin1(l.especie),
              QString::fromUtf8(l.documento), 100 + l.historico, QString::fromUtf8(l.complemento),
              QString(QChar::fromLatin1(l.natureza)), l.valor});
}
