#include "HistoricoImport.h"

#include "HistoricoStatements.h"
#include "platform/base/Exception.h"
#include "platform/db/Driver.h"
#include "platform/db/TParams.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace {

enum Column { kCodigo, kDescricao, kTipo, kPartida, kEstorno, kEcd, kColumns };

const char* const kTitles[kColumns] = {
    "Código", "Descrição", "Tipo", "Permite Partida Simples", "Histórico Estorno", "ECD"};

// Letters without accents, in capitals, without spaces at the ends: how titles and words
// typed in a spreadsheet are compared.
QString Plain(const QString& text) {
    QString out;
    for (const QChar c : text.trimmed().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c.toUpper();
    return out;
}

constexpr qint64 kMaxCodigo = 999999999; // the column's nine digits
constexpr int kMaxDescricao = 100;

std::optional<qint64> Code(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > kMaxCodigo) return std::nullopt;
    return n;
}

// A yes/no column: 1/0, Sim/Não (or empty for no).
std::optional<int> Flag(const QString& text) {
    const QString p = Plain(text);
    if (p.isEmpty() || p == QLatin1String("0") || p == QLatin1String("NAO") ||
        p == QLatin1String("N"))
        return 0;
    if (p == QLatin1String("1") || p == QLatin1String("SIM") || p == QLatin1String("S")) return 1;
    return std::nullopt;
}

std::optional<QString> Type(const QString& text) {
    const QString p = Plain(text);
    if (p.isEmpty() || p == QLatin1String("A") || p == QLatin1String("AMBOS"))
        return QStringLiteral("A");
    if (p == QLatin1String("D") || p == QLatin1String("DEBITO")) return QStringLiteral("D");
    if (p == QLatin1String("C") || p == QLatin1String("CREDITO")) return QStringLiteral("C");
    return std::nullopt;
}

// The first column of the first row (null when none); value binds ?1 when the text has it.
QVariant One(IDriverConnection& connection, const QString& sql, const QVariant& value = {}) {
    auto s = connection.Prepare(sql);
    if (value.isValid()) s->Bind(1, value);
    s->Execute();
    if (!s->HasRow() || s->CellType(0) == TCellType::Null) return {};
    return s->CellType(0) == TCellType::Integer ? QVariant(s->CellInteger(0))
                                                : QVariant(s->CellFloat(0));
}

// Runs one of the register's statements with its parameters bound by name.
void Run(IDriverConnection& connection, const QStringList& statement,
         const QHash<QString, QVariant>& values) {
    const TParsedSql parsed = ParseSqlParams(statement.join(QLatin1Char('\n')));
    auto s = connection.Prepare(parsed.engineSql);
    for (int i = 0; i < parsed.names.size(); ++i)
        s->Bind(i + 1, values.value(parsed.names[i]));
    s->Execute();
}

} // namespace

QStringList THistoricoImport::ColumnTitles() {
    QStringList titles;
    for (const char* t : kTitles)
        titles << QString::fromUtf8(t);
    return titles;
}

THistoricoImport::THistoricoImport(IDriverConnection& connection, const TReadTable& table)
    : connection_(connection), titles_(table.titles) {
    QMap<int, int> column; // register column -> file column
    for (int f = 0; f < titles_.size(); ++f) {
        int found = -1;
        for (int k = 0; k < kColumns && found < 0; ++k)
            if (Plain(QString::fromUtf8(kTitles[k])) == Plain(titles_[f])) found = k;
        if (found < 0)
            throw Exception(QStringLiteral("A coluna \"%1\" do arquivo não é do cadastro de "
                                           "históricos; as colunas são: %2.")
                                .arg(titles_[f], ColumnTitles().join(QStringLiteral(", "))));
        if (column.contains(found))
            throw Exception(
                QStringLiteral("A coluna \"%1\" aparece duas vezes no arquivo.").arg(titles_[f]));
        column[found] = f;
    }
    for (int k : {kCodigo, kDescricao})
        if (!column.contains(k))
            throw Exception(QStringLiteral("Falta a coluna \"%1\" no arquivo.")
                                .arg(QString::fromUtf8(kTitles[k])));
    for (size_t r = 0; r < table.rows.size(); ++r) {
        TLine line;
        line.line = table.lines[r];
        line.cells = table.rows[r];
        lines_.push_back(line);
    }
    Check(column);
}

QVariant THistoricoImport::IdOf(qint64 codigo) {
    return One(connection_,
               QStringLiteral("select ID_HISTORICO from QUIRA_FIS.HISTORICO where "
                              "CODIGO_HISTORICO = ?1"),
               codigo);
}

void THistoricoImport::Check(const QMap<int, int>& column) {
    auto cell = [&](const TLine& l, int k) {
        return column.contains(k) ? l.cells.value(column[k]) : QString();
    };
    QHash<qint64, int> firstLine; // code -> line of the file that brings it
    for (TLine& l : lines_) {
        const QString codigo = cell(l, kCodigo);
        if (const auto n = Code(codigo)) {
            l.codigo = *n;
            if (firstLine.contains(l.codigo))
                l.errors << QStringLiteral("código %1 repetido (já na linha %2)")
                                .arg(l.codigo)
                                .arg(firstLine[l.codigo]);
            else if (!IdOf(l.codigo).isNull())
                l.errors << QStringLiteral("código %1 já cadastrado").arg(l.codigo);
            firstLine.insert(l.codigo, l.line);
        } else {
            l.errors << QStringLiteral("código \"%1\" não é um número inteiro de 1 a %2")
                            .arg(codigo)
                            .arg(kMaxCodigo);
        }
        l.descricao = cell(l, kDescricao).trimmed();
        if (l.descricao.isEmpty())
            l.errors << QStringLiteral("descrição vazia");
        else if (l.descricao.size() > kMaxDescricao)
            l.errors << QStringLiteral("descrição com %1 caracteres (no máximo %2)")
                            .arg(l.descricao.size())
                            .arg(kMaxDescricao);
        if (const auto t = Type(cell(l, kTipo)))
            l.tipo = *t;
        else
            l.errors << QStringLiteral("tipo \"%1\" desconhecido (D, C ou A: Débito, Crédito ou "
                                       "Ambos)")
                            .arg(cell(l, kTipo));
        const struct {
            int column;
            int* target;
        } flags[] = {{kPartida, &l.partida}, {kEcd, &l.ecd}};
        for (const auto& f : flags) {
            if (const auto v = Flag(cell(l, f.column)))
                *f.target = *v;
            else
                l.errors << QStringLiteral("\"%1\" em %2 não é Sim nem Não")
                                .arg(cell(l, f.column), QString::fromUtf8(kTitles[f.column]));
        }
    }
    // Reversal entries: in the database or coming in the same file, never the entry itself.
    for (TLine& l : lines_) {
        const QString estorno = cell(l, kEstorno).trimmed();
        if (estorno.isEmpty()) continue;
        const auto n = Code(estorno);
        if (!n) {
            l.errors << QStringLiteral("histórico de estorno \"%1\" não é um código válido")
                            .arg(estorno);
            continue;
        }
        l.estorno = *n;
        if (*n == l.codigo)
            l.errors << QStringLiteral("o histórico de estorno não pode ser o próprio histórico");
        else if (!firstLine.contains(*n) && IdOf(*n).isNull())
            l.errors << QStringLiteral("histórico de estorno %1 não existe").arg(*n);
    }
}

int THistoricoImport::BadLines() const {
    return int(std::count_if(lines_.begin(), lines_.end(),
                             [](const TLine& l) { return !l.errors.isEmpty(); }));
}

QStringList THistoricoImport::Refusals() const {
    QStringList out;
    for (const TLine& l : lines_)
        if (!l.errors.isEmpty())
            out << QStringLiteral("Linha %1: %2")
                       .arg(l.line)
                       .arg(l.errors.join(QStringLiteral("; ")));
    return out;
}

int THistoricoImport::Store() {
    if (BadLines() > 0)
        throw Exception(QStringLiteral("Nada foi importado:\n") +
                        Refusals().join(QLatin1Char('\n')));
    connection_.StartTransaction();
    try {
        QHash<qint64, QVariant> ids; // code -> key, for the entries stored so far
        std::vector<const TLine*> later;
        for (const TLine& l : lines_) {
            const QVariant id =
                One(connection_, QStringLiteral("select QUIRA_FIS.SQ_HISTORICO.NEXTVAL from dual"));
            QVariant estorno;
            if (!l.estorno.isNull()) {
                estorno = ids.contains(l.estorno.toLongLong()) ? ids[l.estorno.toLongLong()]
                                                               : IdOf(l.estorno.toLongLong());
                // One that comes later in the file is set once it is stored.
                if (estorno.isNull()) later.push_back(&l);
            }
            Run(connection_, HistoricoStatements::Insert(),
                {{QStringLiteral("ID_HISTORICO"), id},
                 {QStringLiteral("Código"), l.codigo},
                 {QStringLiteral("Descrição"), l.descricao},
                 {QStringLiteral("Tipo"), l.tipo},
                 {QStringLiteral("Permite Partida Simples"), l.partida},
                 {QStringLiteral("ID_HISTORICO_ESTORNO"), estorno},
                 {QStringLiteral("ENVIA_NUM_LANC_ECD"), l.ecd}});
            ids.insert(l.codigo, id);
        }
        for (const TLine* l : later)
            Run(connection_, HistoricoStatements::Modify(),
                {{QStringLiteral("Código"), l->codigo},
                 {QStringLiteral("Descrição"), l->descricao},
                 {QStringLiteral("Tipo"), l->tipo},
                 {QStringLiteral("Permite Partida Simples"), l->partida},
                 {QStringLiteral("ID_HISTORICO_ESTORNO"), ids[l->estorno.toLongLong()]},
                 {QStringLiteral("ENVIA_NUM_LANC_ECD"), l->ecd},
                 {QStringLiteral("OLD_ID_HISTORICO"), ids[l->codigo]}});
        connection_.Commit();
    } catch (...) {
        connection_.Rollback();
        throw;
    }
    return int(lines_.size());
}
