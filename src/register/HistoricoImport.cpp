/*
 * Brings the rows of a table read from a file into QUIRA_FIS.HISTORICO, all of them or none. The
 * constructor matches the file's titles to the register's columns and throws at once if they don't
 * fit; it then copies the rows into lines_ and runs Check, which gathers errors on each line
 * instead of stopping at the first. BadLines, Refusals and Verdict read those errors afterwards.
 * Store throws while a line still has one, and otherwise inserts everything in a single
 * transaction, linking reversal entries by the keys it has just drawn.
 */
#include "HistoricoImport.h"

#include "HistoricoStatements.h"
#include "platform/base/Exception.h"
#include "platform/db/Driver.h"
#include "platform/db/TParams.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace {

// These values index kTitles, so both lists must keep the same order; kColumns, last, is their
// count.
enum Column { kCodigo, kDescricao, kTipo, kPartida, kEstorno, kEcd, kColumns };

// Titles are matched through Plain, so they must stay distinct once accents and case are gone.
// They don't go through Texto and are the same in every language.
const char* const kTitles[kColumns] = {
    "Código", "Descrição", "Tipo", "Permite Partida Simples", "Histórico Estorno", "ECD"};

// Letters without accents, in capitals, without spaces at the ends: how titles and words
// typed in a spreadsheet are compared.
QString Plain(const QString& text) {
    QString out;
    // Form D splits an accented letter into its base letter and a combining mark, and the marks
    // are then dropped: "Não" becomes N, a, tilde, o and ends as "NAO".
    for (const QChar c : text.trimmed().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c.toUpper();
    return out;
}

constexpr qint64 kMaxCodigo = 999999999; // the column's nine digits
constexpr int kMaxDescricao = 100;

// Empty text, letters, decimals and numbers outside 1 to kMaxCodigo all give nullopt. Leading
// zeros don't matter: "007" is 7, so it counts as a repeat of "7".
std::optional<qint64> Code(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > kMaxCodigo) return std::nullopt;
    return n;
}

// A yes/no column: 1/0, Sim/Não (or empty for no).
std::optional<int> Flag(const QString& text) {
    const QString p = Plain(text);
    // Empty means no, so a file without the column passes with 0; nullopt is kept for words that
    // are neither yes nor no.
    if (p.isEmpty() || p == QLatin1String("0") || p == QLatin1String("NAO") ||
        p == QLatin1String("N"))
        return 0;
    if (p == QLatin1String("1") || p == QLatin1String("SIM") || p == QLatin1String("S")) return 1;
    return std::nullopt;
}

// Empty text counts as "A", which is also what every line gets when the file has no Tipo column.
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
    // No row and a NULL cell both come back as a null QVariant, which is how callers of IdOf learn
    // that a code isn't in the register.
    if (!s->HasRow() || s->CellType(0) == TCellType::Null) return {};
    return s->CellType(0) == TCellType::Integer ? QVariant(s->CellInteger(0))
                                                : QVariant(s->CellFloat(0));
}

// Runs one of the register's statements with its parameters bound by name.
void Run(IDriverConnection& connection, const QStringList& statement,
         const QHash<QString, QVariant>& values) {
    const TParsedSql parsed = ParseSqlParams(statement.join(QLatin1Char('\n')));
    auto s = connection.Prepare(parsed.engineSql);
    // Names are bound by position, the first to parameter 1. A name that values lacks gets an
    // invalid QVariant with no complaint here, so the keys must match the statement's names
    // exactly, accents included.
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

// Language 2 is Spanish, 3 is English and any other number Portuguese. The three texts of an entry
// must use the same %1 and %2, since callers fill them without knowing the language.
QString THistoricoImport::Texto(const char* key, int language) {
    struct Entry {
        const char *key, *pt, *es, *en;
    };
    static const Entry entries[] = {
        {"ColunaEstranha",
         "A coluna \"%1\" do arquivo não é do cadastro de históricos; as colunas são: %2.",
         "La columna \"%1\" del archivo no es del registro de históricos; las columnas son: %2.",
         "The file's column \"%1\" is not one of the register's; the columns are: %2."},
        {"ColunaDupla", "A coluna \"%1\" aparece duas vezes no arquivo.",
         "La columna \"%1\" aparece dos veces en el archivo.",
         "The column \"%1\" appears twice in the file."},
        {"FaltaColuna", "Falta a coluna \"%1\" no arquivo.", "Falta la columna \"%1\" en el archivo.",
         "The file lacks the column \"%1\"."},
        {"CodigoRepetido", "código %1 repetido (já na linha %2)",
         "código %1 repetido (ya en la línea %2)", "code %1 repeated (already on line %2)"},
        {"CodigoCadastrado", "código %1 já cadastrado", "código %1 ya registrado",
         "code %1 already in the register"},
        {"CodigoInvalido", "código \"%1\" não é um número inteiro de 1 a %2",
         "código \"%1\" no es un número entero de 1 a %2",
         "code \"%1\" is not a whole number from 1 to %2"},
        {"DescricaoVazia", "descrição vazia", "descripción vacía", "empty description"},
        {"DescricaoLonga", "descrição com %1 caracteres (no máximo %2)",
         "descripción con %1 caracteres (como máximo %2)",
         "description of %1 characters (at most %2)"},
        {"TipoDesconhecido", "tipo \"%1\" desconhecido (D, C ou A: Débito, Crédito ou Ambos)",
         "tipo \"%1\" desconocido (D, C o A: Débito, Crédito o Ambos)",
         "unknown type \"%1\" (D, C or A: Débito, Crédito or Ambos)"},
        {"SimNao", "\"%1\" em %2 não é Sim nem Não", "\"%1\" en %2 no es Sim ni Não",
         "\"%1\" in %2 is neither Sim nor Não"},
        {"EstornoInvalido", "histórico de estorno \"%1\" não é um código válido",
         "histórico de reversión \"%1\" no es un código válido",
         "reversal entry \"%1\" is not a valid code"},
        {"EstornoProprio", "o histórico de estorno não pode ser o próprio histórico",
         "el histórico de reversión no puede ser el propio histórico",
         "the reversal entry cannot be the entry itself"},
        {"EstornoInexistente", "histórico de estorno %1 não existe",
         "histórico de reversión %1 no existe", "reversal entry %1 does not exist"},
        {"Linha", "Linha %1: %2", "Línea %1: %2", "Line %1: %2"},
        {"NadaImportado", "Nada foi importado:\n", "No se importó nada:\n", "Nothing was imported:\n"},
        {"Certa", "OK", "OK", "OK"},
        {"ComErro", "%1 de %2 linha(s) com erro: nada foi gravado.",
         "%1 de %2 línea(s) con error: no se grabó nada.",
         "%1 of %2 line(s) wrong: nothing was stored."},
        {"Importados", "%1 histórico(s) importado(s).", "%1 histórico(s) importado(s).",
         "%1 entries imported."},
        {"Exportados", "%1 histórico(s) exportado(s) para %2.", "%1 histórico(s) exportado(s) a %2.",
         "%1 entries exported to %2."},
    };
    for (const Entry& e : entries)
        if (qstrcmp(e.key, key) == 0)
            return QString::fromUtf8(language == 2 ? e.es : language == 3 ? e.en : e.pt);
    // An unknown key is returned as its own text, so a mistyped key shows up in the message
    // instead of failing.
    return QString::fromLatin1(key);
}

// Joins all of a line's errors into one sentence, or says OK when it has none. The errors go in
// with the last arg, so a %1 inside a quoted cell isn't taken for a placeholder.
QString THistoricoImport::Verdict(const TLine& l) const {
    return Texto("Linha", language_)
        .arg(l.line)
        .arg(l.errors.isEmpty() ? Texto("Certa", language_) : l.errors.join(QStringLiteral("; ")));
}

THistoricoImport::THistoricoImport(IDriverConnection& connection, const TReadTable& table,
                                   int language)
    : connection_(connection), titles_(table.titles), language_(language) {
    QMap<int, int> column; // register column -> file column
    for (int f = 0; f < titles_.size(); ++f) {
        int found = -1;
        // The search stops at the first match. An empty title matches no column, so it is refused
        // like a foreign one.
        for (int k = 0; k < kColumns && found < 0; ++k)
            if (Plain(QString::fromUtf8(kTitles[k])) == Plain(titles_[f])) found = k;
        if (found < 0)
            throw Exception(Texto("ColunaEstranha", language_)
                                .arg(titles_[f], ColumnTitles().join(QStringLiteral(", "))));
        if (column.contains(found))
            throw Exception(
                Texto("ColunaDupla", language_).arg(titles_[f]));
        column[found] = f;
    }
    // Only these two columns are required. Without the others, a line gets type "A", 0 for both
    // flags and no reversal entry.
    for (int k : {kCodigo, kDescricao})
        if (!column.contains(k))
            throw Exception(Texto("FaltaColuna", language_)
                                .arg(QString::fromUtf8(kTitles[k])));
    for (size_t r = 0; r < table.rows.size(); ++r) {
        TLine line;
        // The number comes from table.lines, which must run parallel to table.rows, so messages
        // cite the reader's line number and not the index in lines_.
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

// Works in two passes, because a reversal entry may point to a code further down the file:
// firstLine has to hold all the file's codes before the second pass looks them up.
void THistoricoImport::Check(const QMap<int, int>& column) {
    auto cell = [&](const TLine& l, int k) {
        // A column missing from the file, or a row too short to reach it, reads as empty text, so
        // the rules for empty cells apply to both.
        return column.contains(k) ? l.cells.value(column[k]) : QString();
    };
    QHash<qint64, int> firstLine; // code -> line of the file that brings it
    for (TLine& l : lines_) {
        const QString codigo = cell(l, kCodigo);
        if (const auto n = Code(codigo)) {
            l.codigo = *n;
            // The file is searched before the database, so a repeated code gets one error and
            // costs no query.
            if (firstLine.contains(l.codigo))
                l.errors << Texto("CodigoRepetido", language_)
                                .arg(l.codigo)
                                .arg(firstLine[l.codigo]);
            else if (!IdOf(l.codigo).isNull())
                l.errors << Texto("CodigoCadastrado", language_).arg(l.codigo);
            firstLine.insert(l.codigo, l.line);
        } else {
            l.errors << Texto("CodigoInvalido", language_)
                            .arg(codigo)
                            .arg(kMaxCodigo);
        }
        l.descricao = cell(l, kDescricao).trimmed();
        // The length is taken after trimming: 100 characters pass, 101 are refused.
        if (l.descricao.isEmpty())
            l.errors << Texto("DescricaoVazia", language_);
        else if (l.descricao.size() > kMaxDescricao)
            l.errors << Texto("DescricaoLonga", language_)
                            .arg(l.descricao.size())
                            .arg(kMaxDescricao);
        if (const auto t = Type(cell(l, kTipo)))
            l.tipo = *t;
        else
            l.errors << Texto("TipoDesconhecido", language_)
                            .arg(cell(l, kTipo));
        // Each flag pairs its column with the field it fills, so one loop checks both.
        const struct {
            int column;
            int* target;
        } flags[] = {{kPartida, &l.partida}, {kEcd, &l.ecd}};
        for (const auto& f : flags) {
            // This tests whether Flag could read the cell, not whether the answer is yes: a 0
            // enters the branch too and is stored.
            if (const auto v = Flag(cell(l, f.column)))
                *f.target = *v;
            else
                l.errors << Texto("SimNao", language_)
                                .arg(cell(l, f.column), QString::fromUtf8(kTitles[f.column]));
        }
    }
    // Reversal entries: in the database or coming in the same file, never the entry itself.
    for (TLine& l : lines_) {
        const QString estorno = cell(l, kEstorno).trimmed();
        // With an empty cell l.estorno stays null, which Store takes as no reversal entry.
        if (estorno.isEmpty()) continue;
        const auto n = Code(estorno);
        if (!n) {
            l.errors << Texto("EstornoInvalido", language_)
                            .arg(estorno);
            continue;
        }
        l.estorno = *n;
        if (*n == l.codigo)
            l.errors << Texto("EstornoProprio", language_);
        else if (!firstLine.contains(*n) && IdOf(*n).isNull())
            l.errors << Texto("EstornoInexistente", language_).arg(*n);
    }
}

// Counts lines, not errors: a line with three errors adds one.
int THistoricoImport::BadLines() const {
    return int(std::count_if(lines_.begin(), lines_.end(),
                             [](const TLine& l) { return !l.errors.isEmpty(); }));
}

QStringList THistoricoImport::Refusals() const {
    QStringList out;
    for (const TLine& l : lines_)
        if (!l.errors.isEmpty())
            out << Verdict(l);
    return out;
}

int THistoricoImport::Store() {
    // Refuses before the transaction starts, so there is nothing to roll back. The errors are
    // those Check found at construction; they aren't worked out again here.
    if (BadLines() > 0)
        throw Exception(Texto("NadaImportado", language_) +
                        Refusals().join(QLatin1Char('\n')));
    connection_.StartTransaction();
    try {
        QHash<qint64, QVariant> ids; // code -> key, for the entries stored so far
        // Pointers into lines_, valid because Store doesn't change that list.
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
        // By now ids holds every code in the file, so the waiting links can be filled. The whole
        // row is bound again with the values it was inserted with; only ID_HISTORICO_ESTORNO
        // differs. Two entries that reverse each other work as well: the second finds the first in
        // ids, and the first is completed here.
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
        // Undoes the inserts already made and passes the error on to the caller. Sequence numbers
        // already drawn aren't given back, so a failed import leaves gaps in the keys.
        connection_.Rollback();
        throw;
    }
    // Every line was stored if this is reached, so their number is the result; a file with titles
    // but no rows gives 0.
    return int(lines_.size());
}
