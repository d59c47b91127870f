#pragma once

#include "platform/ui/controls/TCheckBox.h"
#include "platform/ui/dbcontrols/TDBFieldControl.h"

// A check box bound to a field. It is ticked when the field holds ValueChecked, clear when
// it holds ValueUnchecked or nothing; a user's toggle puts the dataset in edit mode and
// writes ValueChecked or ValueUnchecked into the field at once. Either value may list
// several texts separated by ';': any of them is recognised, the first is written.
class TDBCheckBox : public TCheckBox, public TDBFieldControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)

public:
    explicit TDBCheckBox(QWidget* parent, const QString& name = {}, const QString& caption = {});

    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& value);

    void BeginPaintValue(const QVariant& value) override;
    void EndPaintValue() override;

protected:
    void nextCheckState() override;

private:
    void ShowField();
    bool IsChecked(const QVariant& value) const;
    void ShowChecked(bool on);

    QString valueChecked_ = QStringLiteral("1");
    QString valueUnchecked_ = QStringLiteral("0");
    bool painting_ = false;
    bool saved_ = false;
};
