#pragma once

#include "platform/base/ValueTexts.h"
#include "platform/ui/app/UiTypes.h"

#include <QFont>
#include <QString>

class TDBGrid;
class TField;

// A column of a plain data grid: the field it shows, its title, width, visibility and
// alignment. Columns belong to their grid's TDBGridColumns.
class TColumn {
public:
    // The column's title: its own caption, else the field's label.
    class TTitle {
    public:
        explicit TTitle(TColumn* column) : column_(column) {}
        QString Caption() const;
        void SetCaption(const QString& caption);
        // Whether a caption of its own was given.
        bool HasCaption() const { return !caption_.isNull(); }
        TAlignment Alignment() const { return alignment_; }
        void SetAlignment(TAlignment alignment);

    private:
        TColumn* column_;
        QString caption_;
        TAlignment alignment_ = TAlignment::taLeftJustify;
    };

    TColumn(TDBGrid* grid, int index);

    TDBGrid* Grid() const { return grid_; }
    int Index() const { return index_; }
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The field shown; null when the dataset is closed or has no field of that name.
    TField* Field() const;
    TTitle* Title() { return &title_; }
    const TTitle* Title() const { return &title_; }
    // In pixels; -1 while the column is hidden.
    int Width() const { return visible_ ? width_ : -1; }
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    // Cells: right-aligned for number fields shown as they are, unless set.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    // Words shown in the cells instead of the field's values (none: the values themselves).
    const TValueTexts& ValueTexts() const { return valueTexts_; }
    void SetValueTexts(const TValueTexts& texts);

private:
    friend class TDBGridColumns;
    friend class TDBGrid;
    void Changed(bool layout);

    TDBGrid* grid_;
    int index_;
    QString fieldName_;
    TTitle title_{this};
    int width_ = 64;
    bool visible_ = true;
    bool alignmentSet_ = false;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool readOnly_ = false;
    TValueTexts valueTexts_;
};
