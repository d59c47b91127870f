#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <vector>

class TColumn;
class TDBGrid;
class TPopupMenu;

// Which of a browse grid's columns show, in what order and how wide: chosen in a menu of
// the columns (a right click on the titles, or the screen's "Colunas" item), dragged on the
// titles, remembered in the user's settings for the screen and the company, and brought
// back at the next opening. "Restaurar padrão" gives back the layout the screen opened
// with before any choice.
class ColumnChooser : public QObject {
    Q_OBJECT

public:
    // The grid's layout at this moment is the screen's default. settingsKey names the
    // screen and the company.
    ColumnChooser(QObject* owner, TDBGrid* grid, const QString& settingsKey);

    // Captions of the menu's own item, in the user's language.
    QString RestoreCaption = QStringLiteral("Restaurar padrão");

    // The menu of the columns, opened at that point of the screen (it stays up on its own).
    void Popup(const QPoint& globalPos);
    TPopupMenu* Menu() const { return menu_; }

    // The layout saved for the screen, when there is one.
    void LoadSaved();
    void Save() const;
    void RestoreDefault();

    // Where the layouts are kept: the user's settings file of the module's screens.
    static QString SettingsPath();

private:
    struct TLayout {
        QString field;
        int width = 0;
    };
    std::vector<TLayout> Current() const;
    void Apply(const std::vector<TLayout>& shown);
    void Rebuild();
    // A column chosen comes in at the right of those shown.
    void ShowAtTheRight(TColumn* column);

    QPointer<TDBGrid> grid_;
    QString key_;
    std::vector<TLayout> default_;
    TPopupMenu* menu_ = nullptr;
};
