#pragma once

#include "platform/db/TFieldType.h"
#include "platform/ui/controls/TEdit.h"
#include "platform/ui/dbcontrols/TDBFieldControl.h"

// An edit box bound to a field of the current row. Typing puts the dataset in edit mode
// through the data source; the text is written into the field, with the field's own
// conversion, when the box is left or before a post. A text the field refuses raises
// EConvertError: the text stays for correction and the focus stays in the box. Typing
// stops at what the field's column holds: its length for a text, its digits for a number.
class TDBEdit : public TEdit, public TDBFieldControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    explicit TDBEdit(QWidget* parent, const QString& name = {});

    // The field decides, not the edit box.
    using TDBFieldControl::ReadOnly;
    using TDBFieldControl::SetReadOnly;

    // The typed text is not written yet.
    bool Modified() const { return link_.IsModified(); }

    // Writes a pending edit (a failure keeps the focus here and passes on), then runs
    // OnExit.
    void DoExit() override;
    void DoEnter() override;

    void BeginPaintValue(const QVariant& value) override;
    void EndPaintValue() override;

protected:
    // While it stands in for another row, the box is drawn as an unfocused one.
    void initStyleOption(QStyleOptionFrame* option) const override;
    void ControlKeyPress(QKeyEvent* k) override;

private:
    void ShowField();
    // Typing stops at what the field's column holds.
    void LimitToField();
    void WriteField();
    void ShowText(const QString& text);
    static bool ChangesText(const QKeyEvent* k);

    TFieldLimit limit_;
    bool numeric_ = false;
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
