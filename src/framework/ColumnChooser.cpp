/*
 * Keeps a grid's shown columns, with their order and widths, in step with a popup menu and an ini
 * file. A layout is the list of shown columns from left to right: Current reads it off the grid
 * and Apply puts one onto it, and loading, saving and restoring are built on these two. The
 * constructor records the default layout, so the grid must have its columns by then and LoadSaved
 * must come later. The menu is rebuilt at each opening, and its clicks change the grid first and
 * then save.
 */
#include "ColumnChooser.h"

#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/grid/TColumn.h"
#include "platform/ui/grid/TDBGrid.h"

#include <QDir>
#include <algorithm>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A layout as the settings keep it: "field=width" for each column shown, left to right.
QStringList ToSettings(const auto& layout) {
    QStringList out;
    // The position in the list carries the order: NOME at width 120 followed by UF at 40 gives
    // "NOME=120", "UF=40".
    for (const auto& c : layout)
        out << c.field + QLatin1Char('=') + QString::number(c.width);
    return out;
}

} // namespace

ColumnChooser::ColumnChooser(QObject* owner, TDBGrid* grid, const QString& settingsKey)
    : QObject(owner), grid_(grid), key_(settingsKey) {
    setObjectName(QStringLiteral("ColumnChooser"));
    // Save compares with this copy and RestoreDefault applies it, so it has to be read before a
    // saved layout touches the grid.
    default_ = Current();
    menu_ = new TPopupMenu(grid, QStringLiteral("PopupColunas"));
}

QString ColumnChooser::SettingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("quira/colunas.ini"));
}

std::vector<ColumnChooser::TLayout> ColumnChooser::Current() const {
    std::vector<TLayout> shown;
    if (!grid_) return shown;
    for (const TColumn* c : grid_->ColumnsInViewOrder())
        if (c->Visible()) shown.push_back({c->FieldName(), c->Width()});
    return shown;
}

void ColumnChooser::Apply(const std::vector<TLayout>& shown) {
    if (!grid_) return;
    int place = 0;
    // Marks go by index in Columns(), so the loop relies on MoveColumn changing the view position
    // and not that index.
    std::vector<bool> listed(size_t(grid_->Columns().Count()), false);
    for (const TLayout& l : shown) {
        for (int i = 0; i < grid_->Columns().Count(); ++i) {
            TColumn* c = grid_->Columns()[i];
            // A field listed twice takes the next unmarked column of that name, or is skipped when
            // there is none.
            if (listed[size_t(i)] || c->FieldName() != l.field) continue;
            listed[size_t(i)] = true;
            c->SetVisible(true);
            // A width of 0, which is what toInt gives for unreadable text, keeps the column's
            // present width.
            if (l.width > 0) c->SetWidth(l.width);
            // place advances on a match alone, so unknown fields leave no gap: for A, X, B without
            // a column X, A goes to 0 and B to 1.
            grid_->MoveColumn(c, place++);
            break;
        }
    }
    // A grid always shows a column: a layout that names none of them changes nothing.
    if (place == 0) return;
    for (int i = 0; i < grid_->Columns().Count(); ++i)
        if (!listed[size_t(i)]) grid_->Columns()[i]->SetVisible(false);
}

void ColumnChooser::LoadSaved() {
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    const QStringList saved = settings.value(key_).toStringList();
    if (saved.isEmpty()) return;
    std::vector<TLayout> layout;
    for (const QString& entry : saved) {
        // Splitting at the last sign lets a field name contain one: "A=B=90" gives field "A=B" and
        // width 90.
        const qsizetype at = entry.lastIndexOf(QLatin1Char('='));
        // No sign gives -1 and an empty field name gives 0; both entries are skipped.
        if (at <= 0) continue;
        layout.push_back({entry.left(at), entry.mid(at + 1).toInt()});
    }
    Apply(layout);
}

void ColumnChooser::Save() const {
    if (!grid_) return;
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    const std::vector<TLayout> shown = Current();
    // The default layout leaves nothing behind: a later default of the screen applies.
    bool isDefault = shown.size() == default_.size();
    for (size_t i = 0; isDefault && i < shown.size(); ++i)
        isDefault = shown[i].field == default_[i].field && shown[i].width == default_[i].width;
    if (isDefault)
        settings.remove(key_);
    else
        settings.setValue(key_, ToSettings(shown));
}

void ColumnChooser::RestoreDefault() {
    if (!grid_) return;
    // With an empty default_ Apply returns early, and this loop has then left all columns showing;
    // otherwise Apply hides the unlisted ones.
    for (int i = 0; i < grid_->Columns().Count(); ++i)
        grid_->Columns()[i]->SetVisible(true);
    Apply(default_);
    Save();
}

void ColumnChooser::Rebuild() {
    menu_->clear();
    if (!grid_) return;
    const std::vector<TLayout> shown = Current();
    // In the order the titles show, hidden columns after them in their own order.
    std::vector<TColumn*> ordered;
    for (TColumn* c : grid_->ColumnsInViewOrder())
        if (c->Visible()) ordered.push_back(c);
    for (int i = 0; i < grid_->Columns().Count(); ++i)
        if (!grid_->Columns()[i]->Visible()) ordered.push_back(grid_->Columns()[i]);
    for (TColumn* c : ordered) {
        auto* item = new TMenuItem(menu_, QStringLiteral("Coluna_") + c->FieldName(),
                                   c->Title()->Caption());
        item->setCheckable(true);
        item->setChecked(c->Visible());
        // The last column shown stays: a grid without columns has nothing to choose from.
        item->SetEnabled(!(c->Visible() && shown.size() == 1));
        // The click looks the column up again by its field, so it does not depend on a column
        // pointer kept since the menu was built.
        const QString field = c->FieldName();
        item->OnClick = [this, field](QObject*) {
            if (!grid_) return;
            for (int i = 0; i < grid_->Columns().Count(); ++i) {
                TColumn* column = grid_->Columns()[i];
                if (column->FieldName() != field) continue;
                const bool show = !column->Visible();
                column->SetVisible(show);
                if (show) ShowAtTheRight(column);
                break;
            }
            Save();
        };
    }
    menu_->addSeparator();
    auto* restore = new TMenuItem(menu_, QStringLiteral("RestauraPadrao"), RestoreCaption);
    restore->OnClick = [this](QObject*) { RestoreDefault(); };
}

void ColumnChooser::ShowAtTheRight(TColumn* column) {
    int last = -1;
    for (int i = 0; i < grid_->Columns().Count(); ++i) {
        const TColumn* other = grid_->Columns()[i];
        if (other != column && other->Visible())
            last = std::max(last, grid_->ColumnPosition(other));
    }
    // A column coming from the left of the last shown one frees its own place, so the others shift
    // down: from 1 with last 4 it goes to 4. From 6 with last 4 it goes to 5, and with no other
    // column shown last is -1 and it goes to 0.
    grid_->MoveColumn(column, grid_->ColumnPosition(column) > last ? last + 1 : last);
}

void ColumnChooser::Popup(const QPoint& globalPos) {
    Rebuild();
    menu_->Popup(globalPos);
}
