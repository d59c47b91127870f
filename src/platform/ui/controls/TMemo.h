#pragma once

#include "platform/ui/controls/TWinControl.h"

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line text box; Enter starts a new line.
class TMemo : public TControl<QPlainTextEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TMemo(QWidget* parent, const QString& name = {});

    TNotifyEvent OnChange;

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text) { setPlainText(text); }
    QStringList Lines() const;
    // Replaces the lines; a line holding line breaks becomes several lines.
    void SetLines(const QStringList& lines);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    void SetBorder(bool on) { setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame); }
};
