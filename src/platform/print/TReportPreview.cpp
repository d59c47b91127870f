/*
 * Shows a report one page at a time in a window with a tool bar, and sends its pages to a printer
 * or a PDF file. Buttons and keys run through Guarded, which hands whatever they throw to
 * HandleError. Page moves end in ShowPage and zoom changes in ApplyZoom, and both finish by
 * refreshing the controls. The screen, the background count and the output share one TReportPages
 * run, so after an output the current page is laid out again.
 */
#include "TReportPreview.h"

#include "platform/base/Exception.h"
#include "platform/print/TPagePainter.h"
#include "platform/print/TPrintTexts.h"
#include "platform/print/TReport.h"
#include "platform/print/TReportOutput.h"
#include "platform/print/TReportPages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int kGap = 12; // grey around the paper, in screen pixels

// One handler serves all preview windows. It is empty until SetErrorHandler assigns through this
// reference.
TReportPreview::TErrorHandler& ErrorHandler() {
    static TReportPreview::TErrorHandler handler;
    return handler;
}

// The current page on its grey desk.
class TPageView : public QWidget {
public:
    TPageView(const TReportPreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {
        setObjectName(QStringLiteral("PageView"));
    }

    // The widget is the paper rounded up to whole pixels plus the gap on both sides: 210 mm at 4
    // pixels per mm gives 840 + 24 = 864 pixels.
    void Resize(const QSizeF& pageMm, double pixelsPerMm) {
        pixelsPerMm_ = pixelsPerMm;
        resize(QSize(qCeil(pageMm.width() * pixelsPerMm) + 2 * kGap,
                     qCeil(pageMm.height() * pixelsPerMm) + 2 * kGap));
        // A resize to the same size repaints nothing, though the scale may have changed by less
        // than a pixel's worth.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const TReportPage& page = preview_.Shown();
        // Number 0 marks a page that was never laid out; only the desk is drawn then.
        if (page.number == 0) return;
        const QRectF paper(kGap, kGap, page.sizeMm.width() * pixelsPerMm_,
                           page.sizeMm.height() * pixelsPerMm_);
        // The shadow goes down before the paper, which covers all but its right and bottom edges.
        painter.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(paper, Qt::white);
        // Items that reach past the paper's edge must not be painted on the desk.
        painter.setClipRect(paper);
        TPagePainter::Paint(painter, page, pixelsPerMm_, paper.topLeft());
    }

private:
    const TReportPreview& preview_;
    double pixelsPerMm_ = 1;
};
} // namespace

// The run starts and page 1 is laid out before any widget is made, because ApplyZoom needs the
// page's size. AddButton appends to the bar, so the order of the calls below is the order on the
// screen.
TReportPreview::TReportPreview(TReport& report, QWidget* parent)
    : QDialog(parent), report_(report), pages_(std::make_unique<TReportPages>(report)) {
    shown_ = pages_->Page(1);
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.ReportTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    // AddButton finds the bar by this name and adds to its layout, so both must be set before the
    // first button.
    bar->setObjectName(QStringLiteral("ToolBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);

    using enum TPrintText;
    const auto text = [](TPrintText which) { return TPrintTexts::Text(which); };
    AddButton(QStringLiteral("B_ZoomPage"), text(ZoomPage), text(ZoomPageHint),
              [this] { ZoomToWholePage(); });
    AddButton(QStringLiteral("B_ZoomWidth"), text(ZoomWidth), text(ZoomWidthHint),
              [this] { ZoomToPageWidth(); });
    AddButton(QStringLiteral("B_Zoom100"), QStringLiteral("100%"), text(Zoom100Hint),
              [this] { SetZoom(1); });
    AddButton(QStringLiteral("B_ZoomOut"), QStringLiteral("-"), text(ZoomOutHint),
              [this] { ZoomOut(); });
    AddButton(QStringLiteral("B_ZoomIn"), QStringLiteral("+"), text(ZoomInHint),
              [this] { ZoomIn(); });
    zoomLabel_ = new QLabel(bar);
    zoomLabel_->setObjectName(QStringLiteral("L_Zoom"));
    zoomLabel_->setMinimumWidth(50);
    barLayout->addWidget(zoomLabel_);
    barLayout->addSpacing(16);
    AddButton(QStringLiteral("B_First"), QStringLiteral("|<"), text(FirstHint),
              [this] { ShowPage(1); });
    AddButton(QStringLiteral("B_Prior"), QStringLiteral("<"), text(PriorHint),
              [this] { ShowPage(CurrentPage() - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("L_Page"));
    barLayout->addWidget(pageLabel_);
    AddButton(QStringLiteral("B_Next"), QStringLiteral(">"), text(NextHint),
              [this] { ShowPage(CurrentPage() + 1); });
    AddButton(QStringLiteral("B_Last"), QStringLiteral(">|"), text(LastHint),
              [this] { ShowPage(PageCount()); });
    barLayout->addSpacing(16);
    AddButton(QStringLiteral("B_Print"), text(Print), text(PrintHint), [this] { PrintPages(); });
    AddButton(QStringLiteral("B_Save"), text(Save), text(SaveHint), [this] { SavePages(); });
    barLayout->addStretch();
    AddButton(QStringLiteral("B_Close"), text(Close), text(CloseHint), [this] { reject(); });

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PageScroll"));
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The viewport is watched rather than the dialog, since its size also changes when scroll bars
    // come and go.
    scroll_->viewport()->installEventFilter(this);
    view_ = new TPageView(*this, scroll_);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);

    resize(800, 600);
    setWindowState(Qt::WindowMaximized);
    // This needs the labels, the buttons and the view in place. The fit is provisional: the
    // viewport's resize events fit the page again once the window has its real size.
    ApplyZoom();

    counter_ = new QTimer(this);
    // Each shot counts one slice and CountSome starts the next, so input is handled in between. If
    // a slice throws, CountSome does not reach its restart and the error is not repeated by the
    // timer.
    counter_->setSingleShot(true);
    connect(counter_, &QTimer::timeout, this, [this] { Guarded([this] { CountSome(); }); });
    if (!pages_->Counted()) counter_->start(0);
}

int TReportPreview::PageCount() {
    // Counts the rest in one go, which holds up the window until it is done. The controls are
    // refreshed only then, to show the final number.
    if (!pages_->Counted()) {
        pages_->Count();
        UpdateControls();
    }
    return pages_->Known();
}

TReportPage TReportPreview::Page(int number) {
    return pages_->Page(number);
}

void TReportPreview::CountSome() {
    QElapsedTimer slice;
    slice.start();
    // CountMore comes first in the condition, so each slice makes progress. Time is checked only
    // between batches: at 5 ms a page, a batch of 4 takes 20 ms, and the slice ends after the
    // second one, at 40 ms.
    while (pages_->CountMore(4) && slice.elapsed() < 30) {
    }
    UpdateControls();
    if (!pages_->Counted()) counter_->start(0);
}

// Defined here because the header only declares TReportPages, and unique_ptr needs the full type
// to delete it.
TReportPreview::~TReportPreview() = default;

QToolButton* TReportPreview::AddButton(const QString& name, const QString& caption,
                                       const QString& hint, const std::function<void()>& action) {
    QWidget* bar = findChild<QWidget*>(QStringLiteral("ToolBar"));
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // The connection keeps its own copy of the action, so callers may pass a temporary lambda.
    connect(button, &QToolButton::clicked, this, [this, action] { Guarded(action); });
    bar->layout()->addWidget(button);
    return button;
}

// Replaces the handler for all windows; an empty one brings back the message box.
void TReportPreview::SetErrorHandler(TErrorHandler handler) {
    ErrorHandler() = std::move(handler);
}

void TReportPreview::HandleError(std::exception_ptr error, QWidget* parent) {
    if (ErrorHandler()) {
        ErrorHandler()(error);
        return;
    }
    QString message;
    // Rethrowing is the way to learn the type behind an exception_ptr. The first matching catch
    // wins, so the narrow types stand before the broad ones.
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = TPrintTexts::Text(TPrintText::UnknownError);
    }
    QMessageBox::critical(parent, parent ? parent->windowTitle() : QString(), message);
}

void TReportPreview::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        HandleError(std::current_exception(), this);
    }
}

void TReportPreview::ShowPage(int number) {
    // If the layout throws here, shown_ and current_ still describe the old page.
    shown_ = pages_->Page(number);
    // Taken from the page that came back, not from the number asked for, which may lie outside the
    // report: Next on the last page asks for one too many.
    current_ = shown_.number - 1;
    scroll_->verticalScrollBar()->setValue(0);
    view_->update();
    UpdateControls();
}

double TReportPreview::PixelsPerMm() const {
    // At 96 dots per inch and zoom 1 this is 96 / 25.4 = 3.78 pixels per mm, so a page 210 mm wide
    // takes 794 pixels.
    return zoom_ * logicalDpiX() / 25.4;
}

void TReportPreview::ApplyZoom() {
    const QSizeF page = shown_.number == 0 ? report_.PageSizeMm() : shown_.sizeMm;
    const QSize room = scroll_->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    const double dotsPerMm = logicalDpiX() / 25.4;
    // The whole page takes the tighter of the two ratios: 210 x 297 mm at 96 dpi is about 794 x
    // 1123 pixels, so a room of 1000 x 800 gives min(1.26, 0.71) = 0.71. Page width sets aside
    // room for the vertical scroll bar that a tall page brings up. A fixed zoom passes through
    // unchanged.
    if (mode_ == TZoomMode::zmWholePage)
        zoom_ = std::min(room.width() / (page.width() * dotsPerMm),
                         room.height() / (page.height() * dotsPerMm));
    else if (mode_ == TZoomMode::zmPageWidth)
        zoom_ = (room.width() - scroll_->verticalScrollBar()->sizeHint().width()) /
                (page.width() * dotsPerMm);
    // A tiny viewport can make the room zero or negative; the lower limit keeps the scale
    // positive. The limits hold for the zoom buttons too: 7 times 1.25 is cut to 8.
    zoom_ = std::clamp(zoom_, 0.05, 8.0);
    static_cast<TPageView*>(view_)->Resize(page, PixelsPerMm());
    UpdateControls();
}

void TReportPreview::SetZoom(double zoom) {
    // The mode must change before ApplyZoom, which would otherwise work out a fitted zoom over
    // this one. Zooming in or out therefore also ends a fitting mode, starting from the zoom it
    // had reached.
    mode_ = TZoomMode::zmFixed;
    zoom_ = zoom;
    ApplyZoom();
}

void TReportPreview::ZoomToWholePage() {
    // The mode stays in force: eventFilter fits the page again whenever the viewport changes size.
    mode_ = TZoomMode::zmWholePage;
    ApplyZoom();
}

void TReportPreview::ZoomToPageWidth() {
    mode_ = TZoomMode::zmPageWidth;
    ApplyZoom();
}

void TReportPreview::UpdateControls() {
    // While the pages are being counted, the count so far.
    const bool counted = pages_->Counted();
    pageLabel_->setText(
        TPrintTexts::Text(TPrintText::PageOf).arg(CurrentPage()).arg(pages_->Known()) +
        (counted ? QString() : QStringLiteral("...")));
    zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(zoom_ * 100)));
    // While counting goes on there may be pages beyond those known, so Next and Last stay enabled.
    const bool more = !counted || CurrentPage() < pages_->Known();
    findChild<QToolButton*>(QStringLiteral("B_First"))->setEnabled(current_ > 0);
    findChild<QToolButton*>(QStringLiteral("B_Prior"))->setEnabled(current_ > 0);
    findChild<QToolButton*>(QStringLiteral("B_Next"))->setEnabled(more);
    findChild<QToolButton*>(QStringLiteral("B_Last"))->setEnabled(more);
}

bool TReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize &&
        mode_ != TZoomMode::zmFixed)
        ApplyZoom();
    // The event is passed on in either case, so the scroll area still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void TReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        Guarded([this] { ShowPage(CurrentPage() + 1); });
        return;
    case Qt::Key_PageUp:
        Guarded([this] { ShowPage(CurrentPage() - 1); });
        return;
    case Qt::Key_Home:
        Guarded([this] { ShowPage(1); });
        return;
    case Qt::Key_End:
        Guarded([this] { ShowPage(PageCount()); });
        return;
    case Qt::Key_Plus:
        Guarded([this] { ZoomIn(); });
        return;
    case Qt::Key_Minus:
        Guarded([this] { ZoomOut(); });
        return;
    default:
        // Leaves the dialog its own keys, such as Escape, which closes the window.
        QDialog::keyPressEvent(event);
    }
}

void TReportPreview::PrintPages() {
    QPrinter printer(QPrinter::HighResolution);
    TReportOutput::Configure(report_, printer);
    QPrintDialog dialog(&printer, this);
    // The dialog needs the last page number, so all pages are counted first. That also gives the
    // progress window its total. The lower bound of 1 keeps the range valid for a count of 0.
    dialog.setMinMax(1, std::max(1, PageCount()));
    if (dialog.exec() != QDialog::Accepted) return;
    // Set up only once the dialog is accepted. It runs on success, failure and cancel alike, since
    // the output has moved the run through other pages.
    const auto back = qScopeGuard([this] { ShowPage(CurrentPage()); });
    // Print gets a function that makes sources, not one source: each call starts again at the
    // first page with a new progress window.
    TReportOutput::Print(report_, printer,
                         [this] { return WithProgress(TPrintTexts::Text(TPrintText::Printing)); });
}

// Wraps the run's page source in one that also reports progress. The window and the clock are
// shared pointers because a std::function must be copyable, and its copies have to share the same
// window.
TReportOutput::TPageSource TReportPreview::WithProgress(const QString& doing) {
    // The window that shows the progress lives as long as the source.
    auto progress = std::make_shared<QProgressDialog>(this);
    progress->setObjectName(QStringLiteral("ProgressDialog"));
    progress->setWindowTitle(report_.ReportTitle());
    // While the window is up, processEvents brings no clicks or keys to the preview behind it,
    // whose actions would move the run in mid-output.
    progress->setWindowModality(Qt::WindowModal);
    progress->setCancelButtonText(TPrintTexts::Text(TPrintText::Cancel));
    progress->setMinimumDuration(300);
    // Otherwise the window would reset and hide on reaching its maximum, which happens when the
    // last page is handed out, before it is written.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    const int total = pages_->Counted() ? pages_->Known() : 0; // 0: not known yet
    // A range of 0 to 0 makes the bar show activity without a share done.
    progress->setRange(0, total);
    progress->setLabelText(doing + QStringLiteral("..."));
    auto pages = pages_->Source();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QString step =
        TPrintTexts::Text(total ? TPrintText::ProgressPageOf : TPrintText::ProgressPage);
    return [progress, pages, clock, doing, total, step](TReportPage& page) {
        if (!pages(page)) {
            progress->close();
            return false;
        }
        // The window is brought up to date a few times a second, which is also when Cancel
        // is heard.
        if (page.number == 1 || clock->elapsed() >= 100) {
            clock->restart();
            progress->setLabelText(total ? step.arg(doing).arg(page.number).arg(total)
                                         : step.arg(doing).arg(page.number));
            progress->setValue(total ? page.number : 0);
            QCoreApplication::processEvents();
            // The exception unwinds the whole output. Started from a button, it ends in
            // HandleError, which drops it silently when no handler is set.
            if (progress->wasCanceled()) throw EAbort();
        }
        return true;
    };
}

void TReportPreview::SavePages() {
    QFileDialog dialog(this, TPrintTexts::Text(TPrintText::SaveTitle));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({TPrintTexts::Text(TPrintText::PdfFilter)});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // A title may hold what a file name cannot.
    QString name = report_.DocumentTitle().trimmed();
    // A slash would be read as a folder: "Sales 3/4" becomes "Sales 3-4.pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    dialog.selectFile((name.isEmpty() ? TPrintTexts::Text(TPrintText::DefaultFileName) : name) +
                      QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SavePdf(dialog.selectedFiles().first());
}

void TReportPreview::SavePdf(const QString& path) {
    // The counting waits: the output lays out every page in order and counts them on the way.
    counter_->stop();
    // Also runs when the output throws or is cancelled; counting then goes on if pages are still
    // uncounted.
    const auto resume = qScopeGuard([this] {
        ShowPage(CurrentPage());
        if (!pages_->Counted()) counter_->start(0);
    });
    TReportOutput::WritePdf(report_, path, WithProgress(TPrintTexts::Text(TPrintText::WritingPdf)));
}
