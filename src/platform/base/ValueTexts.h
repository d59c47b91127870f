#pragma once

#include <QMap>
#include <QString>
#include <initializer_list>
#include <utility>

// The words a list shows for a column's stored values, such as "Sim" for a flag's 1 and "Não"
// for its 0: the grid's cells, the listing's and the exported ones alike. A value without a
// word of its own shows as it is.
class TValueTexts {
public:
    TValueTexts() = default;
    // Pairs of a value, as its display text writes it ("1"), and its word.
    TValueTexts(std::initializer_list<std::pair<QString, QString>> words) {
        for (const auto& [value, word] : words)
            words_.insert(value, word);
    }

    bool IsEmpty() const { return words_.isEmpty(); }
    // The word for a value given as its display text, else that text.
    QString Shown(const QString& text) const { return words_.value(text, text); }

private:
    QMap<QString, QString> words_;
};
