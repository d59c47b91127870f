/*
 * Drives the report preview as a user would, by clicking its buttons and answering the dialogs
 * they open. The preview and its dialogs run modal loops that block the caller, so the answer to a
 * window is armed with OnNextModal before the call that opens it, and runs from a timer inside
 * that window's loop. InPreview wraps this for the preview itself, and tests nest further
 * OnNextModal calls for the print and file dialogs. Printers are switched to PDF output in the
 * dialog, so results can be checked as files.
 */
#include "ReportFixture.h"
#include "platform/base/Exception.h"
#include "platform/print/TReportPreview.h"
#include "platform/ui/dialogs/TLanguageDispatcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the action on the next modal window that opens (a window already open does not
// count), from inside its modal loop.
void OnNextModal(std::function<void(QWidget*)> action) {
    // Remembered when arming, so that an action armed from inside the preview skips the preview
    // and waits for the dialog opened over it.
    QWidget* current = QApplication::activeModalWidget();
    // The timer keeps polling until a window appears. Actions here capture locals by reference, so
    // the window has to open before the function that armed it returns.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, current, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == current || !modal->isVisible()) return;
        // Stopped before the action runs, because the action may start a modal loop of its own,
        // where a running timer would fire again. deleteLater puts off the deletion until control
        // is back in the event loop.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(10);
}

int PdfPages(const QString& path) {
    QFile file(path);
    // -1 tells a file that is missing or unreadable from a PDF without pages; the tests for
    // cancelled printing rely on it.
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    // The lookahead keeps "/Type /Pages", the page tree's node, out of the count.
    return int(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

void Click(QWidget* window, const char* name) {
    // Finds the button by object name at any depth. A failed assertion returns only from this
    // helper, so the calling test carries on.
    auto* button = window->findChild<QToolButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    // Runs the button's handler before returning. If that opens a dialog, click() comes back only
    // after the dialog has closed, so its answer must be armed first. A disabled button ignores
    // the click.
    button->click();
}

} // namespace

// Gives each test a report over 150 rows with the query already open. A test that changes the
// table or adds rows afterwards has to call OpenQuery again.
class PreviewTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        AddRows(150);
        OpenQuery();
    }
    void TearDown() override {
        // The handler is static and may hold references to a finished test's locals, so it is
        // cleared here before the next test can trigger it.
        TReportPreview::SetErrorHandler(nullptr);
        ReportFixture::TearDown();
    }
    // Opens the report's preview and runs the checks inside it, then closes it.
    void InPreview(const std::function<void(TReportPreview*)>& checks) {
        // Set from inside the window. Without it a preview that never opened would skip the checks
        // and the test would still pass.
        bool ran = false;
        OnNextModal([&](QWidget* window) {
            auto* preview = qobject_cast<TReportPreview*>(window);
            EXPECT_NE(preview, nullptr);
            // An assertion that fails inside the checks returns from them only, so the close below
            // still happens and the modal loop ends.
            if (preview) checks(preview);
            ran = true;
            window->close();
        });
        // Blocks until the action above closes the window, which is why the captured references
        // stay valid.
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
        // Whole-page zoom must fit both ways, and for this upright page the height is the limit:
        // it may fall at most two pixels short of the viewport.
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
        // There is no page after the last, so the button must be off.
        EXPECT_FALSE(preview->findChild<QToolButton*>(QStringLiteral("B_Next"))->isEnabled());
        Click(preview, "B_Prior");
        EXPECT_EQ(preview->CurrentPage(), count - 1);
        Click(preview, "B_First");
        EXPECT_EQ(label->text(), QStringLiteral("Página 1 de %1").arg(count));

        // Kept to compare with later: one step in multiplies it by 1.25, and the whole-page button
        // must bring back this very value.
        const double whole = preview->Zoom();
        Click(preview, "B_ZoomIn");
        EXPECT_DOUBLE_EQ(preview->Zoom(), whole * 1.25);
        // The page filled the viewport's height to within two pixels, so a quarter more must
        // overflow it: 800 pixels become 1000.
        EXPECT_GT(view->height(), scroll->viewport()->height());
        Click(preview, "B_Zoom100");
        EXPECT_DOUBLE_EQ(preview->Zoom(), 1);
        Click(preview, "B_ZoomPage");
        EXPECT_DOUBLE_EQ(preview->Zoom(), whole);
    });
}

// The preview keeps only the page on the screen: any page it shows again, in any order, is
// the page a whole layout gives, a row's memo broken across two pages included.
TEST_F(PreviewTest, PagesShownAgainAreThoseOfTheWholeLayout) {
    auto* memo = detail_->Add<TReportMemo>(QStringLiteral("Note"));
    memo->SetBounds(600, 0, 100, 17);
    memo->SetDataField(QStringLiteral("NOTE"));
    memo->SetStretch(true);
    // Two rows far apart get notes of 70 lines, so that a memo has to continue on another page.
    // The query is reopened below to read them.
    Exec(QStringLiteral("UPDATE ITEM SET NOTE = '%1' WHERE CODE IN (30, 95)")
             .arg(QStringLiteral("linha\r\n").repeated(70)));
    OpenQuery();
    // The reference: all pages laid out in one go, before the preview starts.
    const std::vector<TReportPage> whole = report_->Prepare();
    // Reduces a page to its texts with their top edges to three decimals, in display order. A line
    // that moved, vanished or came twice changes the string; items other than text are not
    // compared.
    auto texts = [](const TReportPage& page) {
        QStringList out;
        for (const TDisplayItem& item : page.items)
            if (item.kind == TDisplayItem::Text)
                out << QStringLiteral("%1@%2").arg(item.text).arg(item.rect.top(), 0, 'f', 3);
        return out.join(QLatin1Char('|'));
    };
    InPreview([&](TReportPreview* preview) {
        ASSERT_EQ(preview->PageCount(), int(whole.size()));
        // Goes backwards in steps of two, for example 5, 3, 1, so no page asked for follows the
        // one before it. Page numbers start at 1 and the vector at 0, hence n - 1.
        for (int n = int(whole.size()); n >= 1; n -= 2)
            EXPECT_EQ(texts(preview->Page(n)), texts(whole[size_t(n - 1)])) << "page " << n;
        Click(preview, "B_Last");
        Click(preview, "B_Prior");
        // Last and then Prior shows the page before the last, at index size - 2. Shown() is the
        // page on the screen, whereas Page(n) above asks by number.
        EXPECT_EQ(texts(preview->Shown()), texts(whole[whole.size() - 2]));
        Click(preview, "B_First");
        Click(preview, "B_Next");
        EXPECT_EQ(texts(preview->Shown()), texts(whole[1]));
    });
}

// Printing offers the print dialog first, with the report's pages; cancelling prints
// nothing; accepting prints the chosen pages.
TEST_F(PreviewTest, PrintAsksFirst) {
    const QString path = folder_.Path(QStringLiteral("printed.pdf"));
    InPreview([&](TReportPreview* preview) {
        // Arms the answer to the next print dialog; call it before each click, as it serves one
        // dialog. accept is captured by value because the parameter is gone by the time the timer
        // fires.
        auto answer = [&](bool accept) {
            OnNextModal([&, accept](QWidget* window) {
                auto* dialog = qobject_cast<QPrintDialog*>(window);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->minPage(), 1);
                EXPECT_EQ(dialog->maxPage(), preview->PageCount());
                QPrinter* printer = dialog->printer();
                // Turns whichever printer the dialog holds into a PDF writer, so that nothing
                // reaches a real device.
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(path);
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(2, 3);
                // done() leaves the printer as set here; accept() would read the widgets.
                dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
            });
        };
        // Cancelling comes first, while no file exists yet; after the accepted run its absence
        // could no longer be checked.
        answer(false);
        Click(preview, "B_Print");
        EXPECT_FALSE(QFile::exists(path));
        answer(true);
        Click(preview, "B_Print");
        // The range 2 to 3 chosen in the dialog gives two pages, not the whole report.
        EXPECT_EQ(PdfPages(path), 2);
    });
}

// Saving offers PDF and writes every page.
TEST_F(PreviewTest, SavesPdfByDefault) {
    // Given without a suffix: the file is expected as saved.pdf, so the save must add the
    // extension.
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

// A long save shows its progress; Cancel stops it and leaves no file, and the preview goes
// on working. The preview and the progress window speak the session's language.
TEST_F(PreviewTest, CancellingTheSaveLeavesNoFile) {
    // Adds codes 151 to 40000 to the 150 rows already there, making 40000 in all, so that the save
    // lasts long enough for its progress window to show and be cancelled.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 151 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 40000) INSERT INTO ITEM SELECT i, 'Item ' || i, NULL, NULL "
                        "FROM n"));
    OpenQuery();
    // The expected texts for each language number. The page and progress texts are only
    // beginnings, since a number follows them.
    const struct {
        int language;
        const char *page, *next, *save, *progress, *cancel;
    } cases[] = {
        {1, "Página 1 de ", "Próxima página", "Salvar...", "Gravando o PDF: página ", "Cancelar"},
        {2, "Página 1 de ", "Página siguiente", "Guardar...", "Guardando el PDF: página ",
         "Cancelar"},
        {3, "Page 1 of ", "Next page", "Save...", "Writing the PDF: page ", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The session's language, as the module's data module holds it.
        TLanguageDispatcher session;
        // The object is not handed to the preview, so it has to be set before the preview opens
        // and stay alive until InPreview returns.
        session.SetActiveLanguage(c.language);
        const QString path = folder_.Path(QStringLiteral("cancelled.pdf"));
        QString progressText, cancelText;
        InPreview([&](TReportPreview* preview) {
            EXPECT_TRUE(preview->findChild<QLabel*>(QStringLiteral("L_Page"))
                            ->text()
                            .startsWith(QString::fromUtf8(c.page)));
            auto* next = preview->findChild<QToolButton*>(QStringLiteral("B_Next"));
            EXPECT_EQ(next->toolTip(), QString::fromUtf8(c.next));
            auto* save = preview->findChild<QToolButton*>(QStringLiteral("B_Save"));
            EXPECT_EQ(save->text(), QString::fromUtf8(c.save));
            OnNextModal([&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                ASSERT_NE(dialog, nullptr);
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
                // Once the progress window is up, its Cancel.
                auto* poll = new QTimer(preview);
                // poll is a local of an action that has ended by the first tick, so it is captured
                // by value; the texts belong to the test and are filled in by reference.
                QObject::connect(poll, &QTimer::timeout, [&, poll, preview] {
                    auto* progress =
                        preview->findChild<QProgressDialog*>(QStringLiteral("ProgressDialog"));
                    if (!progress || !progress->isVisible()) return;
                    // Both texts are read before the click, because the window may be gone after
                    // it.
                    progressText = progress->labelText();
                    const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
                    ASSERT_EQ(buttons.size(), 1);
                    cancelText = buttons.first()->text();
                    buttons.first()->click();
                    poll->stop();
                });
                poll->start(20);
            });
            // Returns only when the file dialog, the save and its cancelling are over, so the
            // checks below see the final state.
            save->click();
            EXPECT_TRUE(progressText.startsWith(QString::fromUtf8(c.progress)))
                << progressText.toStdString();
            EXPECT_EQ(cancelText, QString::fromUtf8(c.cancel));
            EXPECT_FALSE(QFile::exists(path));
            // The pattern also matches names with something after ".pdf", so a partial copy under
            // a temporary name would be found.
            EXPECT_TRUE(QDir(folder_.Path(QString()))
                            .entryList({QStringLiteral("*.pdf*")}, QDir::Files)
                            .isEmpty());
            Click(preview, "B_Next");
            EXPECT_EQ(preview->CurrentPage(), 2);
        });
    }
}

// A failure behind a button goes to the error handler, not through the event loop, and
// the window stays usable.
TEST_F(PreviewTest, ButtonFailuresGoToTheErrorHandler) {
    QStringList errors;
    // Receives the failure as an exception_ptr and rethrows it to reach the message. Only
    // Exception is caught here, so a failure of another type would leave the handler.
    TReportPreview::SetErrorHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            errors << e.Message();
        }
    });
    // The folder does not exist, so printing to this path must fail after the dialog has been
    // accepted.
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
        // Paging after the failure shows that the window still answers its buttons.
        Click(preview, "B_Next");
        EXPECT_EQ(preview->CurrentPage(), 2);
    });
    // Exactly one: the failed print is reported once, and the page change adds nothing.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
}

// Printing to the printer device offers the print dialog first, set up from the report's
// printer settings; cancelling prints nothing.
TEST_F(PreviewTest, PrintDeviceAsksFirst) {
    // Changed through the reference the report returns, so the values are in place when Print()
    // sets up the dialog below.
    TPrinterSettings& settings = report_->PrinterSettings();
    settings.Copies = 2;
    settings.FirstPage = 2;
    settings.LastPage = 3;
    const QString path = folder_.Path(QStringLiteral("printed.pdf"));
    // The refusal runs first, since the path must still be unused for its check to mean anything.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool asked = false;
        OnNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QPrintDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            asked = true;
            QPrinter* printer = dialog->printer();
            // The dialog must open with the settings made above: two copies and pages 2 to 3.
            EXPECT_EQ(printer->copyCount(), 2);
            EXPECT_EQ(printer->printRange(), QPrinter::PageRange);
            EXPECT_EQ(printer->fromPage(), 2);
            EXPECT_EQ(printer->toPage(), 3);
            EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            // Back to one copy, so that the file holds just pages 2 and 3 whether or not the
            // printer repeats copies itself.
            printer->setCopyCount(1);
            dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        report_->Print();
        EXPECT_TRUE(asked);
        // Accepted, the range gives 2 pages; refused, PdfPages returns -1 because no file was
        // made.
        EXPECT_EQ(PdfPages(path), accept ? 2 : -1);
    }
}
