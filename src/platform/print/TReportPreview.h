#pragma once

#include "platform/print/TReportOutput.h"
#include "platform/print/TReportPage.h"

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class TReport;
class TReportPages;

// The preview window of a report: opens maximised with the whole first page in view, moves
// through the pages, zooms, prints through the print dialog and saves a PDF. Only the page
// on the screen is kept: the others are laid out again when shown, and counted in the
// background while the window is open. Printing and saving show their progress and can be
// cancelled (a cancelled PDF leaves no file). Its texts are the session's language's
// (TPrintTexts).
// Buttons are named (B_First, B_Prior, B_Next, B_Last, B_ZoomPage, B_ZoomWidth, B_Zoom100,
// B_ZoomIn, B_ZoomOut, B_Print, B_Save, B_Close) so that tests and callers find them.
class TReportPreview : public QDialog {
    Q_OBJECT

public:
    enum class TZoomMode { zmWholePage, zmPageWidth, zmFixed };

    // Starts a run of the report and lays out its first page.
    explicit TReportPreview(TReport& report, QWidget* parent = nullptr);
    ~TReportPreview() override;

    // Every page's number (counts the pages not counted yet first).
    int PageCount();
    // The page of that number, laid out again.
    TReportPage Page(int number);
    // The page on the screen.
    const TReportPage& Shown() const { return shown_; }
    int CurrentPage() const { return current_ + 1; } // 1-based
    void ShowPage(int number);                       // clamped to the pages there are

    TZoomMode ZoomMode() const { return mode_; }
    // 1 shows the page at its real size on the screen.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    void ZoomToWholePage();
    void ZoomToPageWidth();
    void ZoomIn() { SetZoom(zoom_ * 1.25); }
    void ZoomOut() { SetZoom(zoom_ / 1.25); }

    // Print dialog first (printer, pages, copies); cancelling prints nothing.
    void PrintPages();
    // Save dialog offering PDF; then the pages as PDF.
    void SavePages();
    void SavePdf(const QString& path);

    // Failures inside the window's buttons and keys cannot travel through the event loop:
    // they go to this handler (the module sets its own); without one, the silent abort is
    // dropped and anything else is shown in a message box.
    using TErrorHandler = std::function<void(std::exception_ptr error)>;
    static void SetErrorHandler(TErrorHandler handler);
    static void HandleError(std::exception_ptr error, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Guarded(const std::function<void()>& action);
    QToolButton* AddButton(const QString& name, const QString& caption, const QString& hint,
                           const std::function<void()>& action);
    void ApplyZoom();
    double PixelsPerMm() const;
    void UpdateControls();
    // Counts a few more pages, for a moment, and comes back while there are more.
    void CountSome();
    // The pages in order, with a progress window whose Cancel stops the output.
    TReportOutput::TPageSource WithProgress(const QString& doing);

    TReport& report_;
    std::unique_ptr<TReportPages> pages_;
    TReportPage shown_;
    QTimer* counter_ = nullptr;
    int current_ = 0;
    TZoomMode mode_ = TZoomMode::zmWholePage;
    double zoom_ = 1;
    QScrollArea* scroll_ = nullptr;
    QWidget* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
};
