#pragma once

#include "TParam.h"

#include <QStringList>
#include <memory>
#include <vector>

// The parameters of a SQL text, in order of first appearance; one name used twice is one
// parameter. Names are matched without regard to case.
class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam& Items(int index) const;
    TParam& operator[](int index) const { return Items(index); }
    TParam* FindParam(const QString& name) const;
    int IndexOf(const QString& name) const;
    // Throws when the text has no parameter of that name.
    TParam& ParamByName(const QString& name) const;

    // Rebuilds the list for new names; values of names already present are kept.
    void Rebuild(const QStringList& names);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

// The result of reading a SQL text's parameters.
struct TParsedSql {
    QStringList names; // unique parameter names, in order of first appearance
    QString engineSql; // the text with every parameter written as ?N (N = 1-based index)
};

// Finds :name, :"quoted name" and :1 outside literals, quoted identifiers and comments.
TParsedSql ParseSqlParams(const QString& sql);
