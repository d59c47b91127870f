#pragma once

#include "HostSession.h"

#include <QMainWindow>

class ModuleLibrary;
class QLabel;
class QPushButton;

// The host's main window: what session it handed over, and the module's screens.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const HostOptions& options, ModuleLibrary& module, QWidget* parent = nullptr);

private:
    void OpenHistorico(bool wait);

    ModuleLibrary& module_;
    QLabel* status_ = nullptr;
};
