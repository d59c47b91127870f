#pragma once

#include "platform/ui/forms/TForm.h"

class TBevel;
class TPanel;
class TToolBar;

// The root of the framework's single forms: a window with the toolbar frame and nothing
// else.
class TF_Global_Form5 : public TForm {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);
    ~TF_Global_Form5() override;

    TPanel* Panel_ToolBar = nullptr;
    TPanel* Panel_TopToolBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TPanel* Panel_Separator_1 = nullptr;
    TBevel* Bevel_Panel = nullptr;
};
