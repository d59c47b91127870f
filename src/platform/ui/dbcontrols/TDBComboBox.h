#pragma once

#include "platform/ui/controls/TComboBox.h"
#include "platform/ui/dbcontrols/TDBFieldControl.h"

// A combo box bound to a text field: it shows the field's text (no item selected when the
// list does not hold it), and an item the user picks is written into the field at once,
// before OnChange runs. In the csDropDown style typed text is written when the box is
// left or before a post.
class TDBComboBox : public TComboBox, public TDBFieldControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    explicit TDBComboBox(QWidget* parent, const QString& name = {},
                         TStyle style = TStyle::csDropDownList);

    // Replace or sort the items and show the field again.
    void SetItems(const QStringList& items);
    void SetSorted(bool on);

    void DoExit() override;

    void BeginPaintValue(const QVariant& value) override;
    void EndPaintValue() override;

protected:
    void Change() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void showPopup() override;

private:
    void ShowField();
    void ShowText(const QString& text);

    bool painting_ = false;
    int savedIndex_ = -1;
    QString savedText_;
};
