/*
 * Fills a suite database with the rows of DemoRows, over one adopted connection. Companies go in
 * first, then the register entries, then the reversal links, then the accounting entries. The last
 * two steps find an entry by its code, so they need the register filled before them. No
 * transaction is opened here.
 */
#include "DemoData.h"

#include "CompanyLogo.h"
#include "DemoRows.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/oracle/OracleDialect.h"

#include <QVariant>

namespace {

// Binds by position: values[0] goes to ?1, so the list must follow the statement's numbering.
void Exec(TSqliteConnection& oracle, const QString& sql, const QVariantList& values) {
    auto stmt = oracle.Prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        stmt->Bind(i + 1, values[i]);
    stmt->Execute();
}

} // namespace

void TDemoData::Seed(sqlite3* db) {
    using namespace DemoRows;
    // Through the Oracle dialect, as the suite's own scripts write it.
    auto oracle = TSqliteConnection::Adopt(db, std::make_shared<TOracleDialect>());
    for (const TEmpresa& e : Empresas())
        Exec(
            *oracle,
            QStringLiteral("insert into QUIRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) "
                           "values (?1, ?2, ?3)"),
            {e.codigo, QString::fromUtf8(e.razaoSocial),
             e.logo ? QVariant(TCompanyLogo::Bitmap()) : QVariant()});

    int position = 0;
    // Position counts from 1, so the first entry gets code 101. A negative ecd is stored as NULL,
    // distinct from 0.
    for (const THistorico& h : Historicos()) {
        ++position;
        Exec(*oracle,
             QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                            "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, ENVIA_NUM_LANC_ECD) "
                            "values (QUIRA_FIS.SQ_HISTORICO.NEXTVAL, ?1, ?2, ?3, ?4, ?5)"),
             {CodigoHistorico(position), QString::fromUtf8(h.descricao),
              QString(QChar::fromLatin1(h.tipo)), h.partidaSimples,
              h.ecd < 0 ? QVariant() : QVariant(h.ecd)});
    }
    // A pass of its own because links point forward: {1, 54} gives code 101 the ID of code 154,
    // which does not exist yet while entry 1 is inserted.
    for (const auto& link : Estornos())
        Exec(*oracle,
             QStringLiteral(
                 "update QUIRA_FIS.HISTORICO set ID_HISTORICO_ESTORNO = "
                 "(select ID_HISTORICO from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ?2) "
                 "where CODIGO_HISTORICO = ?1"),
             {CodigoHistorico(link[0]), CodigoHistorico(link[1])});

    int id = 0;
    // The select turns list position 19 into code 119 and that into the entry's ID. A code without
    // an entry would insert no row and raise no error.
    for (const TLancamento& l : Lancamentos())
        Exec(*oracle,
             QStringLiteral(
                 "insert into QUIRA_FIS.LANCAMENTO_CONTABIL (ID_LANCAMENTO, CODIGO_EMPRESA, "
                 "DATA, ESPECIE, DOCUMENTO, ID_HISTORICO, COMPLEMENTO, NATUREZA, VALOR) "
                 "select ?1, ?2, ?3, ?4, ?5, ID_HISTORICO, ?7, ?8, ?9 "
                 "from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ?6"),
             {++id, l.empresa, QString::fromLatin1(l.data), QString::fromLatin1(l.especie),
              QString::fromUtf8(l.documento), CodigoHistorico(l.historico),
              QString::fromUtf8(l.complemento), QString(QChar::fromLatin1(l.natureza)), l.valor});
}
