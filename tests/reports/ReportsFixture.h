/*
 * Report tests get a session on the suite database whose statements are watched from the end of
 * SetUp to the start of TearDown. The company, the browse query and the count all go through the
 * base fixture's host_, so a test can set a company, do its work and then ask how many statements
 * named LOGOTIPO. The watcher depends on that connection and has to live strictly inside its
 * lifetime.
 */
#pragma once

#include "../support/EngineStatements.h"
#include "../support/ReportPages.h"
#include "../support/SuiteDbFixture.h"
#include "platform/print/TReport.h"

// The demo suite database, a way to set the session's company, and a count of the logo
// queries that reach the engine.
class ReportsFixture : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        // Built on host_, so the base's SetUp has to run first.
        engine_ = std::make_unique<EngineStatements>(host_);
    }

    void TearDown() override {
        // The reverse of SetUp: the watcher goes while the connection it was built on is still
        // there.
        engine_.reset();
        SuiteDbEngineFixture::TearDown();
    }

    void SetCompany(double company) {
        char error[256];
        // A failed ASSERT returns from this helper only, so the calling test runs on unless it
        // checks HasFatalFailure.
        ASSERT_EQ(quira_connection_set_company(host_, company, error, sizeof error), QUIRA_OK)
            << error;
    }

    // The register's browse statement, with an optional tail (a condition, an order).
    std::unique_ptr<TQuery> RegisterQuery(const QString& tail = QString()) {
        // The (+) keeps entries that have no reversal entry; their two _ESTORNO columns from H
        // come back null.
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
        // The tail lands outside the wrapping SELECT, so it can name the quoted aliases, as in
        // ORDER BY "Código".
        if (!tail.isEmpty()) q->SQL().Add(tail);
        q->Open();
        return q;
    }

    // Queries of the company's logo that reached the engine.
    int LogoQueries() const { return engine_->Naming(QStringLiteral("LOGOTIPO")); }

private:
    std::unique_ptr<EngineStatements> engine_;
};
