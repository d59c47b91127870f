#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A list of text lines: SQL text of a query, NAME=VALUE parameter lists, memo lines.
// An item may itself hold line breaks; Text() joins the items, each followed by a line break.
class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList& other) : items_(other.items_) {}
    TStringList& operator=(const TStringList& other);

    int Count() const { return int(items_.size()); }
    const QString& operator[](int index) const;
    const QString& Strings(int index) const { return (*this)[index]; }
    void SetStrings(int index, const QString& value);

    int Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Clear();
    void Assign(const QStringList& lines);
    void Assign(const TStringList& other) { *this = other; }

    // Index of the first item equal to the text, letter case ignored; -1 when none.
    int IndexOf(const QString& text) const;

    // Items, each followed by a line break.
    QString Text() const;
    // Replaces the list by the lines of the text (split at CR LF, LF or CR).
    void SetText(const QString& text);

    // NAME=VALUE access: the first item whose name matches without regard to case.
    int IndexOfName(const QString& name) const;
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;

    const QStringList& Items() const { return items_; }

    // Called after every change.
    std::function<void()> OnChange;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

private:
    void Changed();

    QStringList items_;
    int updateCount_ = 0;
    bool pending_ = false;
};
