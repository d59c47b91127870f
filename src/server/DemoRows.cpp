/*
 * Holds the demo rows as constant arrays and hands them out as spans, so a writer can walk them
 * without copying. The arrays refer to each other by value: links and accounting entries name a
 * register entry by its 1-based place in kHistoricos, and accounting entries name a company by its
 * codigo. Nothing checks these references here, so a change to one array has to be carried into
 * the others by hand.
 */
#include "DemoRows.h"

namespace DemoRows {
namespace {

// The codes 1 and 2 are what the first field of kLancamentos refers to.
const TEmpresa kEmpresas[] = {
    {1, "QUIRA DEMONSTRAÇÕES COMERCIAIS LTDA", true},
    {2, "Indústria e Comércio São João Ltda", false},
};

// Order is data here: the place in the list decides the code, so the first row is 101 and the
// sixtieth 160. Add new rows at the end; one put in the middle shifts the code of each row after
// it and makes kEstornos and kLancamentos point at the wrong entries. The fields after the text
// are tipo, partidaSimples and ecd, where -1 leaves the column empty and 0 does not.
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

// Each pair sets the link of its first entry only, so a link in both directions takes two pairs: 1
// and 54 point at each other, while 3 points at 56 and 56 points nowhere. An entry should stand
// first in one pair at most, as a later pair would overwrite the earlier link.
const int kEstornos[][2] = {{1, 54}, {54, 1},  {2, 55},  {55, 2},
                            {3, 56}, {17, 57}, {19, 58}, {27, 59}};

// The seeding code numbers these rows from 1 in list order. The fifth field is a place in
// kHistoricos: 19 is the purchase of goods for resale, stored under code 119. The eighth row uses
// entry 54 to reverse the second: same document and value, opposite natureza. Document numbers are
// text, which keeps their leading zeros.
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

} // namespace

// The span views an array of static storage, so it stays valid for the whole run and its length
// follows the array.
std::span<const TEmpresa> Empresas() {
    return kEmpresas;
}
std::span<const THistorico> Historicos() {
    return kHistoricos;
}
// Each element is an int[2], read as link[0] for the entry and link[1] for its reversal.
std::span<const int[2]> Estornos() {
    return kEstornos;
}
std::span<const TLancamento> Lancamentos() {
    return kLancamentos;
}

} // namespace DemoRows
