/*
 * Declares a label that follows one field through its own TFieldDataLink and can also stand in for
 * other rows while a grid draws them. Its data properties simply forward to the link.
 */
#pragma once

#include "platform/ui/dbcontrols/TDBPaintable.h"
#include "platform/ui/dbcontrols/TFieldDataLink.h"

#include <QLabel>

class TDataSource;
class TField;

// A read-only label showing a field of the current row.
class TDBText : public QLabel, public TDBPaintable {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Caption READ text)

public:
    explicit TDBText(QWidget* parent, const QString& name = {});

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }

    TFieldDataLink& PaintLink() override { return link_; }
    void BeginPaintValue(const QVariant& value) override;
    void EndPaintValue() override;

private:
    void ShowField();

    TFieldDataLink link_;
    // True between BeginPaintValue and EndPaintValue; only then does saved_ hold the text to put
    // back.
    bool painting_ = false;
    QString saved_;
};
