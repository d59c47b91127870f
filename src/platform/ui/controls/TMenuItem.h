#pragma once

#include "platform/ui/app/UiTypes.h"

#include <QAction>
#include <QKeyCombination>

class TPopupMenu;
class QKeyEvent;

// An item of a popup menu; the caption "-" makes a separator (still a TMenuItem). Its
// shortcut acts through the menu's owner control (see TPopupMenu), not through Qt's
// shortcut map, so that the nearest owner wins and the control never sees the key.
class TMenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    // Appended to the menu's items.
    explicit TMenuItem(TPopupMenu* menu, const QString& name = {}, const QString& caption = {},
                       QKeyCombination shortCut = {});

    TNotifyEvent OnClick;
    // Runs OnClick when the item is enabled.
    void Click();

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool IsLine() const { return caption_ == QLatin1String("-"); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool on) { setVisible(on); }
    // An empty combination is no shortcut. Enter means both Return and the keypad's Enter.
    QKeyCombination ShortCut() const { return shortCut_; }
    void SetShortCut(QKeyCombination shortCut);
    bool MatchesKey(const QKeyEvent* e) const;

    // The shortcut as menus show it ("Ctrl+Del", "Alt+Enter", "Esc").
    static QString ShortCutText(QKeyCombination shortCut);

private:
    void UpdateText();

    QString caption_;
    QKeyCombination shortCut_;
};
