#pragma once

#include "platform/ui/app/UiTypes.h"
#include "platform/ui/controls/Glyphs.h"

#include <QAbstractButton>
#include <QIcon>

// A flat tool button that never takes the focus: a two-state glyph (normal, greyed when
// disabled) above its caption, in a bold navy 8-point font, 65 x 26 by default. A user's
// click runs Click() through the guard; a disabled or hidden button gets no clicks.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)

public:
    enum class TLayout { blGlyphTop, blGlyphLeft };

    explicit TSpeedButton(QWidget* parent, const QString& name = {}, const QString& caption = {});

    TNotifyEvent OnClick;
    // Runs the handler the button has now, whatever its state (menu items rely on it).
    void Click();

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    // The button's own visibility, whether or not its window is shown.
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool on) { setVisible(on); }
    bool Flat() const { return flat_; }
    void SetFlat(bool on);
    TLayout Layout() const { return layout_; }
    void SetLayout(TLayout layout);
    QIcon Glyph() const { return glyph_; }
    void SetGlyph(const QIcon& glyph);
    void SetGlyph(TGlyphKind kind) { SetGlyph(GlyphIcon(kind)); }

    QSize sizeHint() const override { return {65, 26}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void UpdateToolTip();

    QIcon glyph_;
    QString hint_;
    bool showHint_ = false;
    bool flat_ = true;
    TLayout layout_ = TLayout::blGlyphTop;
};
