#pragma once

#include "platform/ui/app/UiTypes.h"

#include <QObject>
#include <QString>

class TField;
class TcxGridTableView;

enum class TcxDataSortOrder { soNone, soAscending, soDescending };

// How a column edits its cells: as text (read only in these views) or as a check box.
enum class TcxEditKind { ekText, ekCheckBox };

struct TcxCheckBoxProperties {
    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");
    // Post the row as soon as the box is toggled.
    bool ImmediatePost = true;
};

// A column of a grid table view, a component of its form: caption, width, visibility,
// minimum width, header alignment, the field of its data binding and the sort order the
// view keeps for it. A column bound to no field, or to one the dataset lacks, is empty.
class TcxGridDBColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)

public:
    // The column's binding to a field of the view's dataset.
    class TDataBinding {
    public:
        explicit TDataBinding(TcxGridDBColumn* column) : column_(column) {}
        QString FieldName() const { return column_->FieldName(); }
        void SetFieldName(const QString& name) { column_->SetFieldName(name); }
        TField* Field() const { return column_->Field(); }

    private:
        TcxGridDBColumn* column_;
    };

    // Appended to the view's columns.
    explicit TcxGridDBColumn(TcxGridTableView* view, const QString& name = {});
    ~TcxGridDBColumn() override;

    TcxGridTableView* GridView() const { return view_; }
    // Position among the view's columns, in creation order.
    int Index() const;

    // The caption given, else the field's label.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // The width the column asks for; with automatic widths the view scales it to fit.
    int Width() const { return width_; }
    void SetWidth(int width);
    // The width on screen (0 while hidden).
    int ActualWidth() const;
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    TAlignment HeaderAlignmentHorz() const { return headerAlignment_; }
    void SetHeaderAlignmentHorz(TAlignment alignment);
    // Cells: numbers to the right unless set.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);

    TDataBinding* DataBinding() { return &binding_; }
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TField* Field() const;

    TcxDataSortOrder SortOrder() const { return sortOrder_; }
    void SetSortOrder(TcxDataSortOrder order);

    TcxEditKind PropertiesKind() const { return kind_; }
    void SetPropertiesKind(TcxEditKind kind);
    TcxCheckBoxProperties& CheckBoxProperties() { return checkBox_; }
    const TcxCheckBoxProperties& CheckBoxProperties() const { return checkBox_; }

private:
    friend class TcxGridTableView;
    void Changed(bool layout);

    TcxGridTableView* view_;
    TDataBinding binding_{this};
    QString caption_;
    bool captionSet_ = false;
    QString fieldName_;
    int width_ = 64;
    int minWidth_ = 20;
    bool visible_ = true;
    bool readOnly_ = false;
    TAlignment headerAlignment_ = TAlignment::taLeftJustify;
    bool alignmentSet_ = false;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TcxDataSortOrder sortOrder_ = TcxDataSortOrder::soNone;
    TcxEditKind kind_ = TcxEditKind::ekText;
    TcxCheckBoxProperties checkBox_;
};
