#pragma once

#include "platform/ui/dbcontrols/TDBPaintable.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/dbcontrols/TFieldDataLink.h"

class TDataSource;
class TField;

// An edit box bound to a field of the current row. Typing puts the dataset in edit mode
// through the data source; the text is written into the field, with the field's own
// conversion, when the box is left or before a post. A text the field refuses raises
// EConvertError: the text stays for correction and the focus stays in the box.
class TDBEdit : public TEdit, public TDBPaintable {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    explicit TDBEdit(QWidget* parent, const QString& name = {});

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool on) { link_.SetReadOnly(on); }
    // The typed text is not written yet.
    bool Modified() const { return link_.IsModified(); }

    // Writes a pending edit (a failure keeps the focus here and passes on), then runs
    // OnExit.
    void DoExit() override;
    void DoEnter() override;

    TFieldDataLink& PaintLink() override { return link_; }
    void BeginPaintValue(const QVariant& value) override;
    void EndPaintValue() override;

protected:
    // While it stands in for another row, the box is drawn as an unfocused one.
    void initStyleOption(QStyleOptionFrame* option) const override;
    void EditKeyPress(QKeyEvent* k) override;

private:
    void ShowField();
    void WriteField();
    void ShowText(const QString& text);
    static bool ChangesText(const QKeyEvent* k);

    TFieldDataLink link_;
    bool showing_ = false;
    bool refocusing_ = false;
    struct {
        bool active = false;
        QString text;
        int cursor = 0;
        bool modified = false;
        bool readOnly = false;
    } saved_;
};
