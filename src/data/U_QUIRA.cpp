/*
 * Gives the screens their common lookups, built on NovaQuery, whose unique_ptr frees the query on
 * return and on an exception alike. Failures are handled in three ways: the logo and next-code
 * routines swallow them and return a null image or 0, the sequence routine replaces them with its
 * own message, and the other database routines let them reach the caller. ParametrosSessao is the
 * one that changes data, as it deletes the rows it has read.
 */
#include "U_QUIRA.h"

#include "platform/base/Variants.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/TQuery.h"

namespace {

QString UpperAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace

std::unique_ptr<TQuery> NovaQuery(const QString& sql) {
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    if (!sql.isEmpty()) q->SQL().Add(sql);
    return q;
}

QString NomeEmpresa(double codigoEmpresa) {
    // Answered without a query, since 0 and below stand for all companies here.
    if (codigoEmpresa <= 0) return QStringLiteral("<Todas>");
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral(
        "select RAZAO_SOCIAL NOME from QUIRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q->ParamByName(QStringLiteral("empresa")).SetAsFloat(codigoEmpresa);
    q->Open();
    return UpperAscii(q->FieldByName(QStringLiteral("NOME"))->AsString());
}

QImage LogotipoEmpresa() {
    try {
        auto q = NovaQuery();
        q->SQL().Add(QStringLiteral("SELECT LOGOTIPO FROM QUIRA_FIS.EMPRESA"));
        q->SQL().Add(QStringLiteral(" WHERE CODIGO_EMPRESA = QUIRA.PKG_QUIRA.GET_EMPRESA"));
        q->Open();
        if (q->IsEmpty()) return {};
        TField* logo = q->FieldByName(QStringLiteral("LOGOTIPO"));
        if (logo->IsNull()) return {};
        // Bytes that are not a readable BMP give a null image, the same result as having no logo.
        return QImage::fromData(logo->Value().toByteArray(), "BMP");
    } catch (...) {
        // No logo is no reason to stop a report.
        return {};
    }
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                 QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the extra condition from escaping the key test: "A=1 OR
    // B=2" still applies only to rows with the given key.
    if (!condicao.isEmpty()) q->SQL().Add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    q->ParamByName(QStringLiteral("1")).SetAsString(Variants::ToString(valor));
    q->Open();
    if (q->IsEmpty()) return {};
    return q->Fields(0)->Value();
}

QVariant EmpresaAtual() {
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Empresa EMPRESA from dual"));
    q->Open();
    return QVariant(qint32(q->FieldByName(QStringLiteral("EMPRESA"))->AsInteger()));
}

QString UsuarioAtual() {
    auto q = NovaQuery(QStringLiteral("select QUIRA.PKG_QUIRA.Get_Usuario USUARIO from dual"));
    q->Open();
    return q->FieldByName(QStringLiteral("USUARIO"))->AsString();
}

double ProximaSequencia(const QString& sequencia) {
    const QString name = sequencia.trimmed();
    try {
        auto q = NovaQuery();
        q->SQL().Add(QStringLiteral("SELECT ") + name +
                     QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q->Open();
        return q->FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat();
    } catch (...) {
        // Whatever went wrong, a lost connection included, is reported with this text; the
        // original error is dropped.
        throw EDatabaseError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

double ProximoCodigo(const QString& coluna, const QString& tabela) {
    try {
        auto q = NovaQuery();
        // NVL turns the NULL that MAX gives for an empty table into 0, so the first code is 1;
        // with a highest value of 41 the result is 42.
        q->SQL().Add(QStringLiteral("SELECT NVL(MAX(") + coluna.trimmed() +
                     QStringLiteral("),0)+1 SEQUENCIAL FROM ") + tabela.trimmed());
        q->Open();
        return q->FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat();
    } catch (...) {
        // Callers must test for 0 before using the result as a code, since no exception tells them
        // of the failure.
        return 0;
    }
}

QDateTime DataServidor() {
    auto q = NovaQuery();
    q->SQL().Add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q->Open();
    return q->FieldByName(QStringLiteral("Data"))->AsDateTime();
}

bool RegistroAlterado(TDataSet* dataSet) {
    // A null, closed or empty dataset has no current row to compare, so it counts as unchanged.
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return false;
    const TDataSetState state = dataSet->State();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* f = dataSet->Fields(i);
        if (f->IsBlob()) {
            // The mark is tested in every state, so outside edit and insert mode only a large
            // object can make the result true.
            if (f->Modified()) return true;
        } else if (state == TDataSetState::dsEdit) {
            if (Variants::ToString(f->Value()) != Variants::ToString(f->OldValue())) return true;
        } else if (state == TDataSetState::dsInsert) {
            // A value filled in by the program, such as a default, counts as a change just like
            // one that was typed.
            if (!f->IsNull()) return true;
        }
    }
    return false;
}

// An ordinary function, so both values are evaluated before the call; neither argument may rely on
// the condition being true.
QVariant Iif(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso) {
    return condicao ? seVerdadeiro : seFalso;
}

QString ParametrosSessao() {
    QString text;
    {
        auto q = NovaQuery();
        q->SQL().Add(QStringLiteral(
            "select * from quira.quira_session where name like '*BDE*%' order by n_value"));
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            QString name = q->FieldByName(QStringLiteral("name"))->AsString();
            // The marker is cut from the name: a row "*BDE*LANG" holding "PT" becomes the line
            // "LANG=PT".
            name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
            text += name + QLatin1Char('=') +
                    q->FieldByName(QStringLiteral("c_value"))->AsString() + QLatin1Char('\n');
        }
    }
    auto del = NovaQuery();
    del->SQL().Add(QStringLiteral("delete quira.quira_session where name like '*BDE*%'"));
    del->ExecSQL();
    return text;
}
