/*
 * Turns the parameters of a SQL text into a numbered text and a list searched by name, ignoring
 * case. ParseSqlParams yields the unique names and Rebuild makes the list from them in the same
 * order, so the item at index i supplies ?(i+1).
 */
#include "TParams.h"

#include "EDatabaseError.h"
#include "platform/db/sql/SqlLexer.h"

TParam& TParams::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EDatabaseError(
            QStringLiteral("Índice de parâmetro fora dos limites (%1)").arg(index));
    return *items_[size_t(index)];
}

int TParams::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)]->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TParam* TParams::FindParam(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : items_[size_t(i)].get();
}

TParam& TParams::ParamByName(const QString& name) const {
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return *p;
}

void TParams::Rebuild(const QStringList& names) {
    // Built aside because FindParam still searches the old list. Pointers and references to the
    // old items dangle after the move.
    std::vector<std::unique_ptr<TParam>> next;
    next.reserve(size_t(names.size()));
    for (const QString& name : names) {
        auto p = std::make_unique<TParam>(name);
        // An unbound parameter is not copied, since SetValue would mark it bound.
        if (TParam* old = FindParam(name); old && old->Bound()) p->SetValue(old->Value());
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

TParsedSql ParseSqlParams(const QString& sql) {
    TParsedSql result;
    const auto tokens = TokenizeSql(sql);
    for (const auto& t : tokens) {
        if (t.kind != TSqlTokenKind::Parameter || t.text.startsWith(QLatin1Char('?'))) {
            result.engineSql += t.text;
            continue;
        }
        int index = -1;
        for (int i = 0; i < result.names.size(); ++i)
            if (result.names[i].compare(t.name, Qt::CaseInsensitive) == 0) index = i;
        if (index < 0) {
            result.names.append(t.name);
            index = int(result.names.size()) - 1;
        }
        // A repeated name reuses its number: "a = :X AND b = :Y AND c = :x" becomes "a = ?1 AND b
        // = ?2 AND c = ?1".
        result.engineSql += QLatin1Char('?') + QString::number(index + 1);
    }
    return result;
}
