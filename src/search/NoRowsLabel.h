#pragma once

#include "platform/ui/controls/TLabel.h"

// The line a search dialog shows under its grid when a search finds nothing ("Nenhum
// registro encontrado", in the session's language), hidden otherwise.
class TNoRowsLabel : public TLabel {
    Q_OBJECT
public:
    explicit TNoRowsLabel(QWidget* form);

    // Shown exactly when the search found nothing.
    void Show(bool nothingFound);
};
