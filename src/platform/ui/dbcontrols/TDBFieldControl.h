#pragma once

#include "platform/ui/dbcontrols/TDBPaintable.h"
#include "platform/ui/dbcontrols/TFieldDataLink.h"

class TDataSource;
class TField;

// The binding that the data-aware edit controls share: the data source, the name of the
// field shown, the field itself and whether the control may change it.
class TDBFieldControl : public TDBPaintable {
public:
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool on) { link_.SetReadOnly(on); }

    TFieldDataLink& PaintLink() override { return link_; }

protected:
    TFieldDataLink link_;
};
