#pragma once

#include "../support/ReportPages.h"
#include "../support/SuiteDbFixture.h"
#include "platform/db/sqlite/SqliteApi.h"
#include "platform/print/TReport.h"

// The demo suite database, a way to set the session's company, and a count of the logo
// queries that reach the engine.
class ReportsFixture : public SuiteDbFixture {
protected:
    void SetUp() override {
        SuiteDbFixture::SetUp();
        SqliteApi::Trace(static_cast<sqlite3*>(host_->native), &trace_);
    }

    void TearDown() override {
        SqliteApi::Trace(static_cast<sqlite3*>(host_->native), nullptr);
        SuiteDbFixture::TearDown();
    }

    void SetCompany(double company) {
        char error[256];
        ASSERT_EQ(quira_connection_set_company(host_, company, error, sizeof error), QUIRA_OK)
            << error;
    }

    // The register's browse statement, with an optional tail (a condition, an order).
    std::unique_ptr<TQuery> RegisterQuery(const QString& tail = QString()) {
        auto q = Query(QStringLiteral("SELECT * FROM (\n"
                                      " SELECT\n"
                                      "    T.ID_HISTORICO ,\n"
                                      "    T.CODIGO_HISTORICO \"Código\",\n"
                                      "    T.DESCRICAO \"Descrição\",\n"
                                      "    T.TIPO \"Tipo\",\n"
                                      "    decode(T.TIPO, 'D', 'Débito', 'C', 'Crédito', 'A', "
                                      "'Ambos') \"Descrição Tipo\",\n"
                                      "    decode(T.PERMITE_PARTIDA_SIMPLES,0,'Não','Sim') "
                                      "\"Descrição Partida\",\n"
                                      "    T.PERMITE_PARTIDA_SIMPLES \"Permite Partida Simples\",\n"
                                      "    T.ID_HISTORICO_ESTORNO,\n"
                                      "    nvl(T.ENVIA_NUM_LANC_ECD,0) ENVIA_NUM_LANC_ECD,\n"
                                      "    H.CODIGO_HISTORICO CODIGO_HISTORICO_ESTORNO,\n"
                                      "    H.DESCRICAO DESCRICAO_ESTORNO\n"
                                      " FROM QUIRA_FIS.HISTORICO T,\n"
                                      "      QUIRA_FIS.HISTORICO H\n"
                                      "WHERE T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO(+)\n"
                                      ")"));
        if (!tail.isEmpty()) q->SQL().Add(tail);
        q->Open();
        return q;
    }

    int logoQueries_ = 0;

private:
    const SqliteApi::TTrace trace_ = [this](const QString& text) {
        // Statements run inside triggers and routines come as comments.
        if (!text.startsWith(QLatin1String("--")) &&
            text.contains(QLatin1String("LOGOTIPO"), Qt::CaseInsensitive))
            ++logoQueries_;
    };
};
