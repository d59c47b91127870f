#pragma once

#include "TF_Global_Form5.h"

class TMenuItem;
class TPopupMenu;
class TSpeedButton;

// A single form with an exit button (Escape through its menu) and Enter-key navigation
// between fields. Handlers are virtual: a derived form's version runs this class's first.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);
    ~TF_Single_Form5() override;

    TSpeedButton* B_Sair = nullptr;
    TPopupMenu* PopupMenu3 = nullptr;
    TMenuItem* Sair1 = nullptr;

    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormDestroy(QObject* sender);
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_SairClick(QObject* sender);
    void Sair1Click(QObject* sender);
};
