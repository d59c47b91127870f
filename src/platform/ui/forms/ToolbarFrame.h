#pragma once

class QWidget;
class TPanel;
class TToolBar;
class TBevel;

// The frame that the framework's windows carry across their top: a white panel holding a
// 5-pixel white strip, the white tool bar (30 pixels, buttons 26 high) and a 3-pixel
// etched line at the bottom.
struct TToolbarFrame {
    TPanel* Panel = nullptr;    // Panel_ToolBar
    TPanel* TopStrip = nullptr; // Panel_TopToolBar
    TToolBar* ToolBar = nullptr;
    TBevel* Bevel = nullptr; // Bevel_Panel
};

// Builds the frame top-aligned in `parent` with the usual component names.
TToolbarFrame CreateToolbarFrame(QWidget* parent, const char* toolBarName = "ToolBar1");
