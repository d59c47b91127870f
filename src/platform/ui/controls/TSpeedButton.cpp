/*
 * Draws a push button entirely by hand on top of QAbstractButton. The setters store a value and
 * then ask for a repaint or rebuild the tool tip; paintEvent works out frame, glyph and caption
 * afresh from that state, so no geometry is kept between paints. Qt's clicked signal goes through
 * the guard to Click(), which calls the handler.
 */
#include "TSpeedButton.h"

#include "platform/ui/app/Guard.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, const QString& caption)
    : QAbstractButton(parent) {
    setObjectName(name);
    // Without a focus policy a click leaves the focus where it was, so the control being edited
    // gets no focus-out.
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint on mouse enter and leave, which the hover frame in paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(11);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(p);
    resize(65, 26);
    SetCaption(caption);
    connect(this, &QAbstractButton::clicked, this, Guarded(this, [this] { Click(); }));
}

void TSpeedButton::Click() {
    // The handler is copied first, so it may replace or clear OnClick while it runs.
    if (TNotifyEvent handler = OnClick) handler(this);
}

void TSpeedButton::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TSpeedButton::SetHint(const QString& hint) {
    hint_ = hint;
    UpdateToolTip();
}

void TSpeedButton::SetShowHint(bool on) {
    showHint_ = on;
    UpdateToolTip();
}

void TSpeedButton::UpdateToolTip() {
    // Qt shows no tip for an empty string; hint_ itself is kept for when ShowHint is turned on
    // again.
    setToolTip(showHint_ ? hint_ : QString());
}

void TSpeedButton::SetFlat(bool on) {
    flat_ = on;
    update();
}

void TSpeedButton::SetLayout(TLayout layout) {
    layout_ = layout;
    update();
}

void TSpeedButton::SetGlyph(const QIcon& glyph) {
    glyph_ = glyph;
    update();
}

void TSpeedButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(e);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown() || isChecked();
    const bool hot = underMouse() && isEnabled();
    if (!flat_ || hot || down) {
        // Raised when the mouse is over it, sunken while pressed.
        const QColor light = down ? QColor(128, 128, 128) : QColor(255, 255, 255);
        const QColor dark = down ? QColor(255, 255, 255) : QColor(128, 128, 128);
        // A flat button is not filled, so its parent's background shows through even when the
        // frame is drawn.
        if (!flat_) p.fillRect(r, palette().color(QPalette::Button));
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const QPoint shift = down ? QPoint(1, 1) : QPoint();
    const QString caption = text();
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const int textHeight = caption.isEmpty() ? 0 : fontMetrics().height();
    QRect glyphRect;
    QRect textRect;
    if (caption.isEmpty()) {
        // A glyph alone gets a square 4 pixels less than the shorter side, but at least 8: a 65 x
        // 26 button gives 22.
        const int side = qMax(8, qMin(r.width(), r.height()) - 4);
        glyphRect = QRect(0, 0, side, side);
        glyphRect.moveCenter(r.center());
    } else if (layout_ == TLayout::blGlyphTop) {
        // The glyph takes the height the caption leaves, held between 8 and 16. With height 26 and
        // a text height of 14, side is 10 and top is 1, so the caption starts at 11.
        const int side = glyph_.isNull() ? 0 : qBound(8, r.height() - textHeight - 2, 16);
        const int top = qMax(0, (r.height() - side - textHeight) / 2);
        glyphRect = QRect((r.width() - side) / 2, top, side, side);
        textRect = QRect(0, top + side, r.width(), textHeight);
    } else {
        const int side = glyph_.isNull() ? 0 : qBound(8, r.height() - 6, 16);
        // The '&' only marks the mnemonic and is not drawn, so it must not count in the width.
        const int textWidth =
            fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
        // Centres glyph, 4-pixel gap and caption as one block, at least 2 from the edge: width 65,
        // side 16 and text 30 give left 7 and a caption at 27.
        const int left = qMax(2, (r.width() - side - 4 - textWidth) / 2);
        glyphRect = QRect(left, (r.height() - side) / 2, side, side);
        textRect = QRect(left + side + 4, 0, r.width() - left - side - 4, r.height());
    }
    if (!glyph_.isNull()) glyph_.paint(&p, glyphRect.translated(shift), Qt::AlignCenter, mode);
    if (!caption.isEmpty()) {
        p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(150, 150, 150));
        const int align = (layout_ == TLayout::blGlyphTop ? Qt::AlignHCenter : Qt::AlignLeft) |
                          Qt::AlignVCenter | Qt::TextShowMnemonic;
        p.drawText(textRect.translated(shift), align, caption);
    }
}
