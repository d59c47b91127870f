#pragma once

#include "../support/EngineStatements.h"
#include "../support/ModalDriver.h"
#include "../support/SuiteDbFixture.h"
#include "errors/TF_Erro.h"
#include "platform/ui/app/Guard.h"
#include "platform/ui/app/TApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <functional>
#include <memory>

// The demo suite database, an application object and the error dialog installed as the
// module installs it. Errors are raised inside the toolkit's guard, the way every event
// handler of the module reaches the handler.
class ErrorsFixture : public SuiteDbEngineFixture {
protected:
    void SetUp() override {
        SuiteDbEngineFixture::SetUp();
        app_ = new TApplication;
        F_Erro = TForm::Create<TF_Erro>(app_);
        app_->OnException = [](QObject* sender, const Exception& e) {
            F_Erro->Translate(sender, e);
        };
        engine_ = std::make_unique<EngineStatements>(host_);
    }

    void TearDown() override {
        engine_.reset();
        delete app_;
        F_Erro = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SuiteDbEngineFixture::TearDown();
    }

    // An event handler that fails with the message, or runs the statement.
    static void Raise(const QString& message) {
        Guard(nullptr, [&] { throw EDatabaseError(message); });
    }
    void Handler(const std::function<void()>& body) { Guard(nullptr, body); }

    // A user message of the server for errors holding the pattern.
    void AddServerMessage(int id, const QString& pattern, const QString& message) {
        auto q = Query(QStringLiteral(
            "insert into quira.mensagem_erro (id, padrao, mensagem) values (:id, :p, :m)"));
        q->ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q->ParamByName(QStringLiteral("p")).SetAsString(pattern);
        q->ParamByName(QStringLiteral("m")).SetAsString(message);
        q->ExecSQL();
    }

    // Accounting entries of a register entry (by its code), so that deleting it is refused.
    void AddAccountingEntry(int id, int codigoHistorico, const QString& data,
                            const QString& especie) {
        auto q = Query(QStringLiteral(
            "insert into quira_fis.lancamento_contabil (id_lancamento, codigo_empresa, data, "
            "especie, documento, id_historico, natureza, valor) select :id, 1, "
            "to_date(:data, 'dd/mm/yyyy'), :especie, 'DOC' || :id, id_historico, 'D', 1 "
            "from quira_fis.historico where codigo_historico = :codigo"));
        q->ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q->ParamByName(QStringLiteral("data")).SetAsString(data);
        q->ParamByName(QStringLiteral("especie")).SetAsString(especie);
        q->ParamByName(QStringLiteral("codigo")).SetAsInteger(codigoHistorico);
        q->ExecSQL();
    }

    void DeleteRegisterEntry(int codigo) {
        Exec(QStringLiteral("delete from quira_fis.historico where codigo_historico = %1")
                 .arg(codigo));
    }

    int StoredInconsistencies() {
        return Rows(QStringLiteral("select count(*) from quira_fis.inconsistencia_contabilizacao"))
            .value(0)
            .toInt();
    }

    // The text of the default error box.
    static QString BoxText(QWidget* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().size() > 1) return label->text();
        return {};
    }

    // Statements that reached the engine and named the routine (inside blocks too).
    int Calls(const QString& routine) const { return engine_->Naming(routine); }

    TApplication* app_ = nullptr;
    std::unique_ptr<EngineStatements> engine_;
};
