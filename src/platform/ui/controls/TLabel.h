#pragma once

#include "platform/ui/controls/Align.h"

#include <QLabel>

// A caption on a form. "&" marks an accelerator as in every caption; with a focus control
// the accelerator moves the focus there. AutoSize (on by default) fits the label to its
// text, keeping the right edge of a right-justified label where it was.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TLabel(QWidget* parent, const QString& name = {}, const QString& caption = {});

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    QWidget* FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget* control);
    void SetAlign(TAlign align) { ::SetAlign(this, align); }

private:
    void Refresh();

    QString caption_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool autoSize_ = true;
};
