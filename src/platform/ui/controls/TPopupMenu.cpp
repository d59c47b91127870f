/*
 * Builds popup menus and records in one shared map which menu belongs to which control. Attach()
 * fills the map and wires the right click, and Of() looks a control up. DispatchShortCut() finds
 * the item for a key and clicks it through the guard.
 */
#include "TPopupMenu.h"

#include "platform/ui/app/Guard.h"
#include "platform/ui/controls/TMenuItem.h"

#include <QHash>
#include <QKeyEvent>
#include <QPointer>

namespace {

// A QPointer turns null when its menu is destroyed, so Of() then returns null and not a dangling
// pointer.
QHash<QWidget*, QPointer<TPopupMenu>>& Owners() {
    static QHash<QWidget*, QPointer<TPopupMenu>> owners;
    return owners;
}

} // namespace

TPopupMenu::TPopupMenu(QWidget* owner, const QString& name) : QMenu(owner) {
    setObjectName(name);
}

TPopupMenu::~TPopupMenu() = default;

TMenuItem* TPopupMenu::Add(const QString& name, const QString& caption, QKeyCombination shortCut) {
    return new TMenuItem(this, name, caption, shortCut);
}

QList<TMenuItem*> TPopupMenu::Items() const {
    QList<TMenuItem*> items;
    for (QAction* action : actions())
        if (auto* item = qobject_cast<TMenuItem*>(action)) items.append(item);
    return items;
}

TMenuItem* TPopupMenu::FindItem(const QKeyEvent* e) const {
    for (TMenuItem* item : Items())
        if (item->isEnabled() && item->isVisible() && item->MatchesKey(e)) return item;
    return nullptr;
}

bool TPopupMenu::DispatchShortCut(const QKeyEvent* e) {
    TMenuItem* item = FindItem(e);
    if (!item) return false;
    Guard(item, [item] { item->Click(); });
    // The guard's result is ignored, so a key whose handler failed still counts as taken.
    return true;
}

void TPopupMenu::Attach(QWidget* control, TPopupMenu* menu) {
    if (!control) return;
    auto& owners = Owners();
    // A detached control keeps its entry with a null menu, so attaching again does not make a
    // second connection; the entry goes when the control is destroyed.
    if (!owners.contains(control))
        QObject::connect(control, &QObject::destroyed, [control] { Owners().remove(control); });
    // Without this, a control given a second menu would still open the first as well. It removes
    // every receiver of this signal from the control.
    QObject::disconnect(control, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (!menu) {
        owners.insert(control, nullptr);
        control->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    owners.insert(control, menu);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context object, Qt drops the connection when the menu is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(
        control, &QWidget::customContextMenuRequested, menu,
        [control, menu](const QPoint& pos) { menu->popup(control->mapToGlobal(pos)); });
}

TPopupMenu* TPopupMenu::Of(QWidget* control) {
    const auto& owners = Owners();
    const auto it = owners.constFind(control);
    return it == owners.constEnd() ? nullptr : it->data();
}
