#pragma once

#include <QKeyCombination>
#include <QList>
#include <QMenu>

class TMenuItem;
class QKeyEvent;

// A popup menu. A control shows it on a right click once it is attached to it, and the
// items' shortcuts act while the focus is on that control or inside it (the form routes
// the keys, nearest owner first; a key so handled never reaches the control).
class TPopupMenu : public QMenu {
    Q_OBJECT

public:
    explicit TPopupMenu(QWidget* owner, const QString& name = {});
    ~TPopupMenu() override;

    // Appends an item.
    TMenuItem* Add(const QString& name, const QString& caption, QKeyCombination shortCut = {});
    QList<TMenuItem*> Items() const;
    // The enabled, visible item whose shortcut the key is; null when none.
    TMenuItem* FindItem(const QKeyEvent* e) const;
    // Clicks the item for the key (through the guard); true when an item took it.
    bool DispatchShortCut(const QKeyEvent* e);
    void Popup(const QPoint& globalPos) { popup(globalPos); }

    // Attaches a menu to any control (null detaches); the control's menu.
    static void Attach(QWidget* control, TPopupMenu* menu);
    static TPopupMenu* Of(QWidget* control);
};
