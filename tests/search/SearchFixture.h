/*
 * Gives the pick-list tests a known table and a place where errors collect. SetUp opens the suite
 * database first, then creates PICK and fills it from PickRows, the same list CodesWhere filters,
 * so expected and actual results have one source. Exceptions that reach the application end up in
 * errors_, which tests check for emptiness.
 */
#pragma once

#include "../support/ModalDriver.h"
#include "../support/SuiteDbFixture.h"
#include "platform/ui/app/TApplication.h"
#include "platform/ui/dialogs/TMessageDialog.h"

#include <QCoreApplication>
#include <QTest>

// The demo suite database, a small table of pick-list rows of our own, and an application
// object whose exception handler collects the messages instead of showing them.
class SearchFixture : public SuiteDbEngineFixture {
protected:
    struct Row {
        int codigo;
        QString nome;
        int ativo;
    };

    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        app_ = new TApplication;
        app_->OnException = [this](QObject*, const Exception& e) { errors_ << e.Message(); };
        Exec(QStringLiteral("CREATE TABLE PICK (CODIGO NUMBER(9), NOME VARCHAR2(60), "
                            "ATIVO NUMBER(1))"));
        for (const Row& r : PickRows())
            Insert(r);
    }
    void TearDown() override {
        delete app_;
        // Runs deletions still pending from deleteLater, which would otherwise wait for an event
        // loop; they have to happen before the base class takes the database away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SuiteDbEngineFixture::TearDown();
    }

    static const std::vector<Row>& PickRows() {
        static const std::vector<Row> rows = {
            {1, QStringLiteral("Copo d'água"), 1},     {2, QStringLiteral("Caixa Geral"), 1},
            {3, QStringLiteral("Caixa Econômica"), 0}, {4, QStringLiteral("ABACATE"), 1},
            {5, QStringLiteral("abelha"), 1},          {6, QStringLiteral("Banco do Brasil"), 0}};
        return rows;
    }

    void Insert(const Row& r) {
        auto q =
            Query(QStringLiteral("INSERT INTO PICK (CODIGO, NOME, ATIVO) VALUES (:c, :n, :a)"));
        q->ParamByName(QStringLiteral("c")).SetAsInteger(r.codigo);
        q->ParamByName(QStringLiteral("n")).SetAsString(r.nome);
        q->ParamByName(QStringLiteral("a")).SetAsInteger(r.ativo);
        q->ExecSQL();
    }

    // Every code of the table whose name passes the test, in code order.
    static QStringList CodesWhere(const std::function<bool(const Row&)>& keep) {
        QStringList codes;
        for (const Row& r : PickRows())
            if (keep(r)) codes << QString::number(r.codigo);
        return codes;
    }

    TApplication* app_ = nullptr;
    QStringList errors_;
};
