#include "HistoricoStatements.h"

namespace {

const char* const kBrowse[] = {
    "SELECT * FROM (",
    " SELECT",
    "    T.ID_HISTORICO ,",
    "    T.CODIGO_HISTORICO \"Código\",",
    "    T.DESCRICAO \"Descrição\",",
    "    T.TIPO \"Tipo\",",
    "    decode(T.TIPO, 'D', 'Débito', 'C', 'Crédito', 'A', 'Ambos') \"Descrição Tipo\",",
    "    decode(T.PERMITE_PARTIDA_SIMPLES,0,'Não','Sim') \"Descrição Partida\",",
    "    T.PERMITE_PARTIDA_SIMPLES \"Permite Partida Simples\",",
    "    T.ID_HISTORICO_ESTORNO,",
    "    nvl(T.ENVIA_NUM_LANC_ECD,0) ENVIA_NUM_LANC_ECD,",
    "    H.CODIGO_HISTORICO CODIGO_HISTORICO_ESTORNO,",
    "    H.DESCRICAO DESCRICAO_ESTORNO",
    " FROM QUIRA_FIS.HISTORICO T,",
    "      QUIRA_FIS.HISTORICO H",
    "WHERE T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+)",
    ")"};

const char* const kModify[] = {"update QUIRA_FIS.HISTORICO",
                               "set",
                               "  CODIGO_HISTORICO = :\"Código\",",
                               "  DESCRICAO = :\"Descrição\",",
                               "  TIPO = :\"Tipo\",",
                               "  PERMITE_PARTIDA_SIMPLES = :\"Permite Partida Simples\",",
                               "  ID_HISTORICO_ESTORNO = :ID_HISTORICO_ESTORNO,",
                               "  ENVIA_NUM_LANC_ECD   = NVL(:ENVIA_NUM_LANC_ECD,0)",
                               "where",
                               "  ID_HISTORICO = :OLD_ID_HISTORICO"};

const char* const kInsert[] = {"insert into QUIRA_FIS.HISTORICO",
                               "  (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, TIPO, ",
                               "   PERMITE_PARTIDA_SIMPLES,ID_HISTORICO_ESTORNO,",
                               "   ENVIA_NUM_LANC_ECD)",
                               "values",
                               "  (:ID_HISTORICO, :\"Código\", :\"Descrição\", :\"Tipo\",",
                               "   :\"Permite Partida Simples\",:ID_HISTORICO_ESTORNO,",
                               "   :ENVIA_NUM_LANC_ECD )"};

const char* const kDelete[] = {"delete from QUIRA_FIS.HISTORICO", "where",
                               "  ID_HISTORICO = :OLD_ID_HISTORICO"};

template <size_t N> QStringList Lines(const char* const (&lines)[N]) {
    QStringList out;
    for (const char* line : lines)
        out << QString::fromUtf8(line);
    return out;
}

} // namespace

namespace HistoricoStatements {

QStringList Browse() {
    return Lines(kBrowse);
}
QStringList Modify() {
    return Lines(kModify);
}
QStringList Insert() {
    return Lines(kInsert);
}
QStringList Delete() {
    return Lines(kDelete);
}

TTransferColumns ListColumns(int language) {
    // Spanish screens title the columns; the others keep the field names.
    const bool spanish = language == 2;
    return {{QStringLiteral("Código"),
             spanish ? QStringLiteral("Codigo") : QStringLiteral("Código"), 93},
            {QStringLiteral("Descrição"),
             spanish ? QStringLiteral("Nombre") : QStringLiteral("Descrição"), 477}};
}

TTransferColumns ChoosableColumns(int language) {
    struct Column {
        const char* field;
        const char *pt, *es, *en;
        int width;
        bool flag; // shown by the flags' words, as the single-entry flag's label column is
    };
    static const Column columns[] = {
        {"Descrição Tipo", "Tipo", "Tipo", "Type", 70, false},
        {"Descrição Partida", "Permite Partida Simples", "Permite Partida Simple",
         "Single Entry Allowed", 140, false},
        {"ENVIA_NUM_LANC_ECD", "Envia Nº Lanç. ECD", "Envía Nº Asiento ECD", "Sends ECD Entry No.",
         120, true},
        {"CODIGO_HISTORICO_ESTORNO", "Histórico Estorno", "Histórico Reversión", "Reversal Entry",
         125, false},
        {"DESCRICAO_ESTORNO", "Descrição Estorno", "Descripción Reversión", "Reversal Description",
         300, false},
    };
    TTransferColumns out;
    for (const Column& c : columns)
        out.push_back({QString::fromUtf8(c.field),
                       QString::fromUtf8(language == 2   ? c.es
                                         : language == 3 ? c.en
                                                         : c.pt),
                       c.width, TFieldType::ftUnknown, c.flag ? FlagWords() : TValueTexts()});
    return out;
}

TValueTexts FlagWords() {
    return {{QStringLiteral("0"), QStringLiteral("Não")},
            {QStringLiteral("1"), QStringLiteral("Sim")}};
}

} // namespace HistoricoStatements
