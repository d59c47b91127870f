/*
 * Gives the base window a way out and its event handlers. The constructor replaces the base's
 * border and text colour, then puts a button on the ToolBar1 the base has built. The events are
 * bound to handlers that derived forms may override, and the menu item passes its click to the
 * button, so both ways of leaving end in B_SairClick.
 */
#include "TF_Single_Form5.h"

#include "EnterNavigation.h"
#include "platform/ui/controls/TMenuItem.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"

#include <QCoreApplication>

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetBorderIcons(TBorderIcon::biSystemMenu | TBorderIcon::biMinimize);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    SetKeyPreview(true);

    B_Sair = new TSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->SetGlyph(TGlyphKind::Exit);
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));
    B_Sair->SetShowHint(true);
    // The lambda makes a virtual call when the event fires, not now, so a derived form's override
    // runs although the binding is made in this constructor.
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu3 = new TPopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), Qt::Key_Escape);
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    SetPopupMenu(PopupMenu3);

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::FormCreate(QObject*) {
    // Events already waiting are handled here, so other handlers can run before a derived
    // FormCreate goes on to its own steps.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key) {
    EnterNavigation(this, key, true);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    Close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    B_Sair->Click();
}
