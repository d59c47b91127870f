#include "ReportFixture.h"
#include "platform/base/Exception.h"
#include "platform/print/TReportPreview.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the action on the next modal window that opens (a window already open does not
// count), from inside its modal loop.
void OnNextModal(std::function<void(QWidget*)> action) {
    QWidget* current = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, current, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == current || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(10);
}

int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    return int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

void Click(QWidget* window, const char* name) {
    auto* button = window->findChild<QToolButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

} // namespace

class PreviewTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        AddRows(150);
        OpenQuery();
    }
    void TearDown() override {
        TReportPreview::SetErrorHandler(nullptr);
        ReportFixture::TearDown();
    }
    // Opens the report's preview and runs the checks inside it, then closes it.
    void InPreview(const std::function<void(TReportPreview*)>& checks) {
        bool ran = false;
        OnNextModal([&](QWidget* window) {
            auto* preview = qobject_cast<TReportPreview*>(window);
            EXPECT_NE(preview, nullptr);
            if (preview) checks(preview);
            ran = true;
            window->close();
        });
        report_->Preview();
        EXPECT_TRUE(ran);
    }
};

// Opens maximised, titled, with the whole first page in view; moves through pages and
// zooms.
TEST_F(PreviewTest, OpensMaximisedAtWholePageAndMoves) {
    const int count = int(report_->Prepare().size());
    InPreview([&](TReportPreview* preview) {
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualização"));
        EXPECT_EQ(preview->ZoomMode(), TReportPreview::TZoomMode::zmWholePage);
        auto* scroll = preview->findChild<QScrollArea*>(QStringLiteral("PageScroll"));
        QWidget* view = preview->findChild<QWidget*>(QStringLiteral("PageView"));
        EXPECT_LE(view->width(), scroll->viewport()->width());
        EXPECT_LE(view->height(), scroll->viewport()->height());
        EXPECT_GE(view->height(), scroll->viewport()->height() - 2);

        EXPECT_EQ(preview->PageCount(), count);
        auto* label = preview->findChild<QLabel*>(QStringLiteral("L_Page"));
        EXPECT_EQ(label->text(), QStringLiteral("Página 1 de %1").arg(count));
        Click(preview, "B_Next");
        EXPECT_EQ(preview->CurrentPage(), 2);
        Click(preview, "B_Last");
        EXPECT_EQ(preview->CurrentPage(), count);
        EXPECT_FALSE(preview->findChild<QToolButton*>(QStringLiteral("B_Next"))->isEnabled());
        Click(preview, "B_Prior");
        EXPECT_EQ(preview->CurrentPage(), count - 1);
        Click(preview, "B_First");
        EXPECT_EQ(label->text(), QStringLiteral("Página 1 de %1").arg(count));

        const double whole = preview->Zoom();
        Click(preview, "B_ZoomIn");
        EXPECT_DOUBLE_EQ(preview->Zoom(), whole * 1.25);
        EXPECT_GT(view->height(), scroll->viewport()->height());
        Click(preview, "B_Zoom100");
        EXPECT_DOUBLE_EQ(preview->Zoom(), 1);
        Click(preview, "B_ZoomPage");
        EXPECT_DOUBLE_EQ(preview->Zoom(), whole);
    });
}

// Printing offers the print dialog first, with the report's pages; cancelling prints
// nothing; accepting prints the chosen pages.
TEST_F(PreviewTest, PrintAsksFirst) {
    const QString path = folder_.Path(QStringLiteral("printed.pdf"));
    InPreview([&](TReportPreview* preview) {
        auto answer = [&](bool accept) {
            OnNextModal([&, accept](QWidget* window) {
                auto* dialog = qobject_cast<QPrintDialog*>(window);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->minPage(), 1);
                EXPECT_EQ(dialog->maxPage(), preview->PageCount());
                QPrinter* printer = dialog->printer();
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(path);
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(2, 3);
                // done() leaves the printer as set here; accept() would read the widgets.
                dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
            });
        };
        answer(false);
        Click(preview, "B_Print");
        EXPECT_FALSE(QFile::exists(path));
        answer(true);
        Click(preview, "B_Print");
        EXPECT_EQ(PdfPages(path), 2);
    });
}

// Saving offers PDF and writes every page.
TEST_F(PreviewTest, SavesPdfByDefault) {
    const QString path = folder_.Path(QStringLiteral("saved"));
    InPreview([&](TReportPreview* preview) {
        OnNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(dialog->selectedNameFilter().contains(QStringLiteral("*.pdf")));
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
        });
        Click(preview, "B_Save");
        EXPECT_EQ(PdfPages(path + QStringLiteral(".pdf")), preview->PageCount());
    });
}

// A failure behind a button goes to the error handler, not through the event loop, and
// the window stays usable.
TEST_F(PreviewTest, ButtonFailuresGoToTheErrorHandler) {
    QStringList errors;
    TReportPreview::SetErrorHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            errors << e.Message();
        }
    });
    const QString path = folder_.Path(QStringLiteral("no/such/folder/x.pdf"));
    InPreview([&](TReportPreview* preview) {
        OnNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QPrintDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(path);
            dialog->done(QDialog::Accepted);
        });
        Click(preview, "B_Print");
        Click(preview, "B_Next");
        EXPECT_EQ(preview->CurrentPage(), 2);
    });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
}

// Printing to the printer device offers the print dialog first, set up from the report's
// printer settings; cancelling prints nothing.
TEST_F(PreviewTest, PrintDeviceAsksFirst) {
    TPrinterSettings& settings = report_->PrinterSettings();
    settings.Copies = 2;
    settings.FirstPage = 2;
    settings.LastPage = 3;
    const QString path = folder_.Path(QStringLiteral("printed.pdf"));
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool asked = false;
        OnNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QPrintDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            asked = true;
            QPrinter* printer = dialog->printer();
            EXPECT_EQ(printer->copyCount(), 2);
            EXPECT_EQ(printer->printRange(), QPrinter::PageRange);
            EXPECT_EQ(printer->fromPage(), 2);
            EXPECT_EQ(printer->toPage(), 3);
            EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            printer->setCopyCount(1);
            dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        report_->Print();
        EXPECT_TRUE(asked);
        EXPECT_EQ(PdfPages(path), accept ? 2 : -1);
    }
}
