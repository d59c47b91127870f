// The register as a host opens it: loaded at run time, called through its exports, and
// driven through its windows and controls by name, as a user would.
#include "../support/ModalDriver.h"
#include "../support/ModuleHostFixture.h"
#include "../support/QStringPrinter.h"
#include "../support/Screenshot.h"
#include "../support/Spreadsheet.h"
#include "../support/TempFolder.h"
#include "../support/Widgets.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "quira_connection.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The register screens now on screen.
QList<QWidget*> OpenScreens() {
    QList<QWidget*> screens;
    // allWidgets also returns hidden widgets, so visibility is tested too: a closed screen that
    // still waits for its deletion must not count as open.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("F_Historico") && w->isVisible()) screens << w;
    return screens;
}

// Counts hidden screens as well, unlike OpenScreens. A result of 0 therefore means that the
// screens were destroyed and not merely closed.
int ExistingScreens() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("F_Historico")) ++n;
    return n;
}

// What the grid shows in a column, top to bottom.
QStringList GridColumn(QWidget* screen, int column) {
    auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
    QStringList values;
    // The model may hold only the part of a long list read so far, so the result can be shorter
    // than the table in the database. The column is the model's own number and stays the same when
    // a title is dragged elsewhere or hidden.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

// Makes the row with that code the current one, with a click on its cell.
void SelectCode(QWidget* screen, const QString& code) {
    auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
    const int row = int(GridColumn(screen, 0).indexOf(code));
    // A failed ASSERT leaves this helper only; the calling test goes on, with the previous row
    // still current.
    ASSERT_GE(row, 0) << code.toStdString();
    // The click goes to section 1, the description, so that column has to be shown when this is
    // called.
    const QModelIndex index = grid->model()->index(row, 1);
    // Scrolling comes first because visualRect gives the cell's place in the viewport, and a click
    // outside the viewport would miss the row.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Replaces the content of a box as a user would: select all, delete, then one key at a time. Going
// through the keyboard instead of setText lets the box apply its limits and its change to
// capitals, which several tests rely on. An empty text just clears the box. The focus stays in the
// box, so whatever happens on leaving it has not happened yet when this returns.
void Type(QWidget* window, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(window, name);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
}

// A text as the search box compares it: capitals, accents dropped (written here with
// Unicode's decomposition, apart from the module's way).
QString Plain(const QString& text) {
    QString plain;
    // Decomposition splits an accented letter into its base and a combining mark, and the marks
    // are dropped: "ção" becomes c, cedilla, a, tilde, o and ends as "CAO".
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) plain += c;
    return plain.toUpper();
}

// The row the grid has current: "code|description".
QString CurrentRow(QWidget* screen) {
    auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
    // With no current row this is -1, the indexes are invalid and the result is a lone "|", which
    // matches no real entry.
    const int row = grid->currentIndex().row();
    return grid->model()->index(row, 0).data().toString() + QLatin1Char('|') +
           grid->model()->index(row, 1).data().toString();
}

// The list follows the search box a moment after the last key: waits for the value, then
// checks it (Qt's own QTRY_ macros report to QtTest, not to this test).
#define EXPECT_SOON_EQ(actual, expected)                                                           \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, 5000);                       \
        EXPECT_EQ(actual, expected);                                                               \
    } while (false)

// Orders by character code, so accented capitals come after Z. It serves to compare two lists
// regardless of order, and also as the expected order of a list sorted by description.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Types into the search box as a user does, leaving the focus there.
void Search(QWidget* screen, const QString& text) {
    // Unlike Type, this also gets letters outside ASCII through: keyClick takes a single Latin-1
    // character, so the "á" of "d'água" is sent as an unknown key that carries the letter as its
    // text. It returns without waiting for the list to follow, so callers check the result with
    // EXPECT_SOON_EQ.
    auto* box = Child<QLineEdit>(screen, "E_Localiza");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    // Key by key; a letter with no key of its own comes as the text of a key press.
    for (const QChar c : text)
        if (c.unicode() < 128)
            QTest::keyClick(box, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), {});
}

void ClickTitle(QWidget* screen, int section) {
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    // Twenty pixels in from the left edge keeps clear of the border between two titles, where a
    // press would start a resize instead of a sort.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(section) + 20, titles->height() / 2));
}

// The titles the grid shows, left to right (a dragged title counts where it now is).
QStringList ShownTitles(QWidget* screen) {
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    QStringList shown;
    for (int place = 0; place < titles->count(); ++place) {
        // Places run from left to right and sections are the model's column numbers; the header
        // maps one to the other, which is how a dragged title turns up at its new place.
        const int section = titles->logicalIndex(place);
        if (!titles->isSectionHidden(section))
            shown << grid->model()->headerData(section, Qt::Horizontal).toString();
    }
    return shown;
}

// The width of the column under that title.
int TitleWidth(QWidget* screen, const QString& title) {
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    // The section is found by its title in the model, so the answer does not depend on where the
    // column was dragged. A hidden column gives 0, since the header reports no size for it; an
    // unknown title fails the test and gives -1.
    for (int section = 0; section < grid->model()->columnCount(); ++section)
        if (grid->model()->headerData(section, Qt::Horizontal).toString() == title)
            return grid->horizontalHeader()->sectionSize(section);
    ADD_FAILURE() << "no title " << title.toStdString();
    return -1;
}

// The section under that title, shown or not.
int TitleSection(QWidget* screen, const QString& title) {
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    for (int section = 0; section < grid->model()->columnCount(); ++section)
        if (grid->model()->headerData(section, Qt::Horizontal).toString() == title) return section;
    // Unlike TitleWidth, this reports no failure for an unknown title. Callers that use the result
    // as a column number count on the title being there.
    return -1;
}

// A right click on a title; returns the menu of columns it opened (null when none did).
QMenu* RightClickTitle(QWidget* screen, int section) {
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    const QPoint at(titles->sectionViewportPosition(section) + 10, titles->height() / 2);
    // The context menu event is built and sent by hand because a right click made with QTest on a
    // widget delivers the mouse events alone, and no menu would open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, titles->viewport()->mapToGlobal(at));
    QApplication::sendEvent(titles->viewport(), &event);
    auto* menu = screen->findChild<QMenu*>(QStringLiteral("PopupColunas"));
    // Finding the menu is not enough: one left from an earlier click may still exist as a hidden
    // child of the screen.
    return menu && menu->isVisible() ? menu : nullptr;
}

// The items of the menu of columns, "[x] caption" for a column shown.
QStringList MenuItems(QMenu* menu) {
    QStringList items;
    // Separators are skipped, and an item that cannot be checked, such as "Restaurar padrão", is
    // listed without a mark.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << (a->isCheckable()
                          ? (a->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                          : QString()) +
                         a->text();
    return items;
}

// Clicks the menu's item with that caption, as a user would.
void ClickMenuItem(QMenu* menu, const QString& caption) {
    // The menu must be open and not null. Captions are compared exactly, and the click lands in
    // the middle of the item's rectangle, so the item must be laid out on screen.
    for (QAction* a : menu->actions())
        if (a->text() == caption) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    ADD_FAILURE() << "no item " << caption.toStdString();
}

// Drags a title by the mouse: onto another title's place, or its right edge to a new width.
void DragTitle(QWidget* screen, QPoint from, QPoint to) {
    QWidget* titles = Child<QTableView>(screen, "DBGrid1")->horizontalHeader()->viewport();
    QTest::mousePress(titles, Qt::LeftButton, {}, from);
    // The way is cut into small moves because a header follows a drag through its move events; a
    // press and a release alone would move nothing. Dragging 60 pixels goes in moves of 7 or 8.
    // The last one, with i equal to steps, ends exactly on the target, before the release. Both
    // points are in the coordinates of the header's viewport.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(titles, from + (to - from) * i / steps);
    QTest::mouseRelease(titles, Qt::LeftButton, {}, to);
}

// The text of a PDF, laid out as on the page.
QString PdfText(const QString& path) {
    QProcess p;
    // The final "-" sends the text to standard output. The tool has to be installed; if it cannot
    // start or the file is missing, the result is an empty string, which the callers' comparisons
    // turn into a failure.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where each word of the first page's line holding `word` starts and ends, in points from
// the page's left edge.
QMap<QString, QPair<double, double>> PdfLineWords(const QString& path, const QString& word) {
    QProcess p;
    // With -bbox the tool writes one word element per word with its box in points, and -f 1 -l 1
    // limits it to the first page. The pattern captures the left edge, the top, the right edge and
    // the text, in that order.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    p.waitForFinished(20000);
    static const QRegularExpression pattern(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<std::tuple<QString, QPair<double, double>, double>> words;
    // Stays at -1 when the word is not on the page. Tops are never negative in the pattern, so no
    // word is then within 1 of it and the map comes back empty.
    double line = -1;
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = pattern.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(4),
                      {m.captured(1).toDouble(), m.captured(3).toDouble()},
                      m.captured(2).toDouble()});
        // The first occurrence fixes the line; later ones, for instance in the entries below the
        // titles, do not move it.
        if (m.captured(4) == word && line < 0) line = m.captured(2).toDouble();
    }
    QMap<QString, QPair<double, double>> found;
    // Words belong to the line when their tops differ by less than one point. If a word stands
    // twice on the line, its leftmost reading in the output order is kept, because later ones are
    // not inserted.
    for (const auto& [text, x, y] : words)
        if (qAbs(y - line) < 1 && !found.contains(text)) found.insert(text, x);
    return found;
}

} // namespace

class RegisterTest : public ModuleHostFixture {
protected:
    void SetUp() override {
        // The user's settings (the layout of the columns) go to the test's own folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.Path(QStringLiteral("config"))));
        ModuleHostFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the next line would use what the base did not manage to load.
        if (HasFatalFailure()) return;
        // Hands the host's connection to the module before a screen is opened. Tests that change
        // the session's language repeat this call afterwards, ahead of opening the next screen.
        dbSync_(nullptr, host_, nullptr);
    }

    // Runs a query on the host's database, apart from the screen under test, and returns each row
    // as its fields joined by "|". A null field comes out empty: an entry with no reversal, read
    // last, leaves a trailing bar, as in "NOVA ENTRADA|A|0|1|". Texts that hold a bar themselves
    // cannot be split back reliably.
    QStringList Rows(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields << q.Fields(i)->AsString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The first row only, so a query with several rows needs an "order by" to be predictable. An
    // empty result means either no row or a single null value; the two cannot be told apart here.
    QString One(const QString& sql) {
        const QStringList rows = Rows(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
    // For statements that return no rows: ExecSQL instead of Open. Tests use it to prepare data
    // and to play the part of another workstation.
    void Exec(const QString& sql) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Host"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }

    // Opens the register without waiting and returns its window.
    QWidget* OpenScreen() {
        // The new window is recognised as the one that was not there before the call, since a test
        // may have several screens open under the same object name.
        const QList<QWidget*> before = OpenScreens();
        // Zero as the second argument opens the screen and returns at once; with 1 the call comes
        // back only when the screen or message is gone.
        open_(nullptr, 0);
        QWidget* screen = nullptr;
        for (QWidget* w : OpenScreens())
            if (!before.contains(w)) screen = w;
        EXPECT_NE(screen, nullptr);
        if (screen) {
            // Focus and keyboard input need an active window, so the wait comes before any test
            // types into it. When no window was found, the function returns null and the test
            // stops at its own ASSERT.
            EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        }
        return screen;
    }
};

TEST_P(RegisterTest, WaitingShowsTheScreenOnlyWhenTheClocksAgreeWithinThreeHours) {
    // The limit itself is still accepted: 3 * 3600 is 10800 seconds, so 10800 and -10800 show the
    // screen while 10801 and -10801 bring the message instead.
    const struct {
        double offset;
        bool shown;
    } cases[] = {
        {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset);
        char error[256] = "";
        ASSERT_EQ(quira_connection_set_clock_offset(host_, c.offset, error, sizeof error), QUIRA_OK)
            << error;
        // The reactions are registered before the call that opens the windows, because that call
        // does not return until they are closed. Done then tells whether the expected windows were
        // met.
        ModalDriver driver;
        if (c.shown) {
            driver.Expect(QStringLiteral("F_Historico"), ModalDriver::ClickAction("B_Sair"));
        } else {
            driver.Expect(QStringLiteral("MessageBox"), [](QWidget* box) {
                EXPECT_EQ(
                    MessageOf(box),
                    QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
                ModalDriver::Click(box, QStringLiteral("OK"));
            });
        }
        open_(nullptr, 1);
        EXPECT_TRUE(driver.Done());
        // Either way the screen is gone when the call returns.
        EXPECT_EQ(ExistingScreens(), 0);
    }
}

TEST_P(RegisterTest, WithoutWaitingTheCallReturnsAndEachCallOpensAScreen) {
    QWidget* first = OpenScreen();
    QWidget* second = OpenScreen();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(OpenScreens().size(), 2);
    // This button is expected to be hidden on the register; the search box on the screen does its
    // work.
    EXPECT_FALSE(Child<QWidget>(first, "B_Localiza")->isVisible());
    // Closing one destroys it and leaves the other (and the host) running.
    ModalDriver::Click(second, QStringLiteral("B_Sair"));
    // A window deleted with deleteLater goes away only when the event loop handles the request.
    // Sending those events now makes the count below see one screen rather than two.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ExistingScreens(), 1);
    EXPECT_TRUE(first->isVisible());
}

TEST_P(RegisterTest, ANewEntryGetsItsDefaultsAndShowsInTheListOnceSaved) {
    // The expected proposal is the highest code plus one, taken before the editor opens. For an
    // empty table the empty text converts to 0 and the result would be 1.
    const QString next = QString::number(
        One(QStringLiteral("select max(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO")).toInt() + 1);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        // The new row already holds its proposed code when the editor shows it, with the ECD box
        // clear.
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit20")->text(), next);
        EXPECT_FALSE(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD")->isChecked());
        Type(editor, "DBEdit1", QStringLiteral("nova entrada"));
        // Typed in small letters on purpose, to show the box turning them into capitals.
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit1")->text(), QStringLiteral("NOVA ENTRADA"));
        QTest::mouseClick(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD"), Qt::LeftButton);
        SaveScreenshot(editor, QStringLiteral("register-editor"));
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    ASSERT_TRUE(driver.Done());
    // Read field by field: the description in capitals, type A and single entry 0 as defaults that
    // were never typed, 1 from the click on the ECD box, and nothing after the last bar because
    // there is no reversal.
    EXPECT_EQ(
        One(QStringLiteral("select DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, "
                           "ENVIA_NUM_LANC_ECD, ID_HISTORICO_ESTORNO from QUIRA_FIS.HISTORICO "
                           "where CODIGO_HISTORICO = ") +
            next),
        QStringLiteral("NOVA ENTRADA|A|0|1|"));
    // The list must show the saved entry without a refresh asked for by the test.
    EXPECT_TRUE(GridColumn(screen, 0).contains(next));
    EXPECT_TRUE(GridColumn(screen, 1).contains(QStringLiteral("NOVA ENTRADA")));
    SaveScreenshot(screen, QStringLiteral("register-list"));
}

TEST_P(RegisterTest, AReversalCodeEqualToTheEntrysOwnIsRefusedAndNothingStored) {
    // Kept as text and compared as text after each round, which is enough to see that no row was
    // added.
    const QString before = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Own code typed as the reversal, then code 0 with no reversal at all.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QString shownCode;
        ModalDriver driver;
        // The message box opens while this handler is still inside its click on "B_Grava". The
        // expectations are therefore written in the order in which the windows appear, not in the
        // order in which their handlers finish.
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            if (round == 1) Type(editor, "DBEdit20", QStringLiteral("0"));
            // Read back after the typing, so the expected message carries the proposed code in the
            // first round and "0" in the second.
            shownCode = Child<QLineEdit>(editor, "DBEdit20")->text();
            Type(editor, "DBEdit1", QStringLiteral("ESTORNO DE SI MESMO"));
            // In the second round the reversal is left empty and is still refused against code 0:
            // an empty reversal counts as 0 in this comparison.
            Type(editor, "DBEdit2", round == 0 ? shownCode : QString());
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
            // Back from the refusal: the editor is still open on the row.
            EXPECT_TRUE(editor->isVisible());
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
            EXPECT_EQ(MessageOf(box),
                      QStringLiteral(
                          "Favor informe histórico de estorno diferente do código de histórico ") +
                          shownCode);
            ModalDriver::Click(box, QStringLiteral("OK"));
        });
        // Leaving asks whether to save the changes: no.
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), before);
    }
}

TEST_P(RegisterTest, DeletingGoesOnlyWhereTheDatabaseAllows) {
    // The three queries pick an entry that nothing refers to, one used only as another's reversal,
    // and one used by an accounting entry. The last may be somebody's reversal too, as its query
    // does not look at that.
    const QString unused = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where not exists (select 1 from "
        "QUIRA_FIS.HISTORICO E where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO) and not exists "
        "(select 1 from QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    const QString reversalOnly = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
        "QUIRA_FIS.HISTORICO E where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO) and not exists "
        "(select 1 from QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    const QString used = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
        "QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    // The test depends on the database holding an entry of each kind; without one it stops here
    // instead of passing with nothing tried.
    ASSERT_FALSE(unused.isEmpty() || reversalOnly.isEmpty() || used.isEmpty());
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // A different window reports each kind of refusal, and the null one stands for a delete that
    // goes through.
    const struct {
        QString code;
        const char* refusal; // the window reporting the refusal, if any
    } cases[] = {{reversalOnly, "F_Erro"},
                 {used, "F_ProcessarContabilizacaoInconsistencia"},
                 {unused, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        SelectCode(screen, c.code);
        ModalDriver driver;
        driver.Expect(QStringLiteral("MessageDlg"), [](QWidget* box) {
            EXPECT_EQ(MessageOf(box), QStringLiteral("Deseja excluir registro?"));
            ModalDriver::Click(box, QStringLiteral("Yes"));
        });
        // The window is expected only where a refusal is due.
        if (c.refusal)
            driver.Expect(QString::fromLatin1(c.refusal), [](QWidget* w) { w->close(); });
        ModalDriver::Click(screen, QStringLiteral("B_Exclui"));
        EXPECT_TRUE(driver.Done());
        const QString stored = One(
            QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ") +
            c.code);
        EXPECT_EQ(stored, c.refusal ? QStringLiteral("1") : QStringLiteral("0"));
        // The list has to agree with the database: a refused entry is still in it, a deleted one
        // is gone.
        EXPECT_EQ(GridColumn(screen, 0).contains(c.code), bool(c.refusal));
    }
}

TEST_P(RegisterTest, TheReversalEntryIsPickedOrTypedAndStoredAsItsKey) {
    // An entry read with an empty ECD flag, and another entry to pick as its reversal.
    const QString code = One(QStringLiteral("select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO "
                                            "where ENVIA_NUM_LANC_ECD is null"));
    // The three values are joined inside the statement and split below into code, description and
    // key. Only entries without a reversal are considered, which is what later brings up the
    // question about the pair.
    const QString target = One(QStringLiteral(
        "select CODIGO_HISTORICO || '|' || DESCRICAO || '|' || ID_HISTORICO from "
        "QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = (select max(CODIGO_HISTORICO) from "
        "QUIRA_FIS.HISTORICO where ID_HISTORICO_ESTORNO is null)"));
    ASSERT_FALSE(code.isEmpty() || target.isEmpty());
    const QStringList picked = target.split(QLatin1Char('|'));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    SelectCode(screen, code);

    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        EXPECT_FALSE(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD")->isChecked());
        // This click returns only after the search window has closed, so the code and the
        // description picked there can be checked in the next two lines.
        ModalDriver::Click(editor, QStringLiteral("SpeedButton8"));
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit2")->text(), picked[0]);
        EXPECT_EQ(Child<QLabel>(editor, "DBText7")->text(), picked[1]);
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* search) {
        auto* grid = Child<QAbstractItemView>(search, "DBGrid1");
        QStringList codes;
        // Stays at -1 if the wanted code is not listed, which the ASSERT below catches before the
        // row is used. That ASSERT leaves this handler only, not the test.
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            codes << grid->model()->index(r, 0).data().toString();
            if (codes.last() == picked[0]) row = r;
        }
        EXPECT_FALSE(codes.contains(code)); // never offered as its own reversal
        // The search panel offers the description, "containing", ready to type.
        EXPECT_EQ(Child<QComboBox>(search, "ComboBox1")->currentText(),
                  QStringLiteral("Descrição"));
        EXPECT_EQ(Child<QComboBox>(search, "ComboBox2")->currentText(), QStringLiteral("Contendo"));
        ASSERT_GE(row, 0);
        const QModelIndex index = grid->model()->index(row, 1);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        SaveScreenshot(search, QStringLiteral("register-search"));
        ModalDriver::Click(search, QStringLiteral("B_OK"));
    });
    // The picked entry has no reversal: the pair is offered, and declined here.
    driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction(QStringLiteral("No")));
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    ASSERT_TRUE(driver.Done());
    const QString stored = QStringLiteral("select ID_HISTORICO_ESTORNO, ENVIA_NUM_LANC_ECD from "
                                          "QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ") +
                           code;
    // What is stored is the key of the picked entry, picked[2], and not the code shown in the box.
    // The flag that was null is now 0.
    EXPECT_EQ(One(stored), picked[2] + QStringLiteral("|0"));

    // A typed code that names no entry blanks the description and clears the link, silently.
    ModalDriver typed;
    typed.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        EXPECT_EQ(Child<QLabel>(editor, "DBText7")->text(), picked[1]);
        SaveScreenshot(editor, QStringLiteral("register-editor-reversal"));
        Type(editor, "DBEdit2", QStringLiteral("999999"));
        // Leaving the box with Tab is what looks the typed code up, so the description is checked
        // after it.
        QTest::keyClick(Child<QWidget>(editor, "DBEdit2"), Qt::Key_Tab);
        EXPECT_EQ(Child<QLabel>(editor, "DBText7")->text(), QString());
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    ASSERT_TRUE(typed.Done());
    // The link is null again, hence nothing before the bar; the flag keeps its 0.
    EXPECT_EQ(One(stored), QStringLiteral("|0"));
}

TEST_P(RegisterTest, ASequenceThatCannotBeReadStopsTheNewEntryBeforeTheEditor) {
    const QString before = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    // With the sequence gone, the new entry cannot get its key, which makes the click on "B_Novo"
    // fail before an editor is shown.
    Exec(QStringLiteral("DROP SEQUENCE QUIRA_FIS.SQ_HISTORICO"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Counted before the click, to see afterwards that the row begun for the new entry was taken
    // out of the list.
    const int rows = int(GridColumn(screen, 0).size());
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_Erro"), [](QWidget* w) {
        QStringList texts;
        // Collects the texts through the properties "text" and "plainText", so it works whichever
        // kind of widget holds the message. A widget without such a property adds an empty string.
        for (QWidget* child : w->findChildren<QWidget*>())
            texts << child->property("text").toString() << child->property("plainText").toString();
        EXPECT_TRUE(texts.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Sequence QUIRA_FIS.SQ_HISTORICO não existe!")));
        w->close();
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    EXPECT_TRUE(driver.Done());
    // Seen names windows by their class, hence the T in front of the object name used in Expect. A
    // list with this one entry shows that no editor came up in between.
    EXPECT_EQ(driver.Seen(), QStringList{QStringLiteral("TF_Erro")}); // no editor
    EXPECT_EQ(GridColumn(screen, 0).size(), rows);                    // the started row is gone
    EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), before);
}

TEST_P(RegisterTest, PrintingPreviewsTheListingOfTheGrid) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    ModalDriver driver;
    driver.Expect(QStringLiteral("TReportPreview"), [](QWidget* preview) {
        EXPECT_TRUE(preview->isVisible());
        SaveScreenshot(preview, QStringLiteral("register-listing"));
        ModalDriver::Click(preview, QStringLiteral("B_Close"));
    });
    // The preview is modal: the click comes back after its handler has pressed "B_Close", and the
    // list must still be there behind it.
    ModalDriver::Click(screen, QStringLiteral("B_Print"));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(screen->isVisible());
}

TEST_P(RegisterTest, AUserWhoMayNotChangeRowsGetsTheEditorWithoutItsSearchButton) {
    char error[256] = "";
    // The second of the three flags forbids changing rows; inserting stays allowed, which the
    // second half of the test uses.
    ASSERT_EQ(quira_connection_set_restrictions(host_, 0, 1, 0, error, sizeof error), QUIRA_OK)
        << error;
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    ModalDriver driver;
    // The editor still opens for reading: saving and searching are disabled, while leaving works.
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
        EXPECT_FALSE(Child<QWidget>(editor, "SpeedButton8")->isEnabled());
        EXPECT_FALSE(Child<QWidget>(editor, "B_Grava")->isEnabled());
        EXPECT_TRUE(Child<QWidget>(editor, "B_Sair")->isEnabled());
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Altera"));
    EXPECT_TRUE(driver.Done());

    // The next new entry gets the editor with its search button back.
    ModalDriver fresh;
    // The button switched off for the reading user must not stay off when the same screen opens
    // the editor for a row that may be written.
    fresh.Expect(QStringLiteral("F_HistoricoDetalhe"), [](QWidget* editor) {
        EXPECT_TRUE(Child<QWidget>(editor, "SpeedButton8")->isEnabled());
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    EXPECT_TRUE(fresh.Done());
}

TEST_P(RegisterTest, AClickOnAColumnTitleSortsTheListByThatColumn) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    QStringList byDescription;
    // The code breaks ties between equal descriptions, giving the query one definite order.
    for (const QString& row : Rows(QStringLiteral(
             "select DESCRICAO from QUIRA_FIS.HISTORICO order by DESCRICAO, CODIGO_HISTORICO")))
        byDescription << row;
    // If the list were already in this order, the click would prove nothing, so the starting order
    // is checked first.
    ASSERT_NE(GridColumn(screen, 1), byDescription);
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 20, titles->height() / 2));
    EXPECT_EQ(GridColumn(screen, 1), byDescription);
}

TEST_P(RegisterTest, TheEcdBoxStoresOneInEveryLanguage) {
    const struct {
        // 1 is Portuguese, 2 Spanish and 3 English. The Spanish title has no accent, and English
        // shows the Portuguese one.
        int language;
        const char* codeTitle;
    } cases[] = {{1, "Código"}, {2, "Codigo"}, {3, "Código"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is a row of the session table. It is written first, then dbSync_ is called,
        // then the screen is opened, so that the screen is built in the new language.
        Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '%1', 1)")
                 .arg(c.language));
        dbSync_(nullptr, host_, nullptr);
        QWidget* screen = OpenScreen();
        ASSERT_TRUE(screen);
        auto* grid = Child<QAbstractItemView>(screen, "DBGrid1");
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.codeTitle));
        // Each language gets its own description, "ECD 1" to "ECD 3", so the query below finds the
        // row of this round alone.
        const QString description = QStringLiteral("ECD %1").arg(c.language);
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            Type(editor, "DBEdit1", description);
            // The box starts clear on a new entry, so a single click sets it. The value stored
            // must be 1 whatever language the screen is in.
            QTest::mouseClick(Child<QCheckBox>(editor, "ckbEnviaNumeroLancECD"), Qt::LeftButton);
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
        });
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(One(QStringLiteral("select ENVIA_NUM_LANC_ECD from QUIRA_FIS.HISTORICO where "
                                     "DESCRICAO = '%1'")
                          .arg(description)),
                  QStringLiteral("1"));
        // The screen is closed at the end of the round; the next one opens its own in the next
        // language.
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    }
}

// What the error dialog shows, line by line.
static QString ErrorText(QWidget* dialog) {
    auto* memo = Child<QPlainTextEdit>(dialog, "Memo1");
    // Without the memo the text is empty, and the comparison in the calling test fails instead of
    // the helper crashing.
    return memo ? memo->toPlainText() : QString();
}

TEST_P(RegisterTest, ARefusedDeleteNamesTheEntryThatHoldsTheLinkAndWhatToDo) {
    // An entry that only another entry's reversal uses, and the first entry (by code) that
    // names it.
    const QString target = One(QStringLiteral(
        "select min(H.CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
        "QUIRA_FIS.HISTORICO E where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO) and not exists "
        "(select 1 from QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    ASSERT_FALSE(target.isEmpty());
    // Several entries may name the target as their reversal. One returns the first row, so with
    // this order the expected holder is the one with the lowest code.
    const QString holder =
        One(QStringLiteral("select E.CODIGO_HISTORICO, E.DESCRICAO from QUIRA_FIS.HISTORICO E, "
                           "QUIRA_FIS.HISTORICO H where E.ID_HISTORICO_ESTORNO = H.ID_HISTORICO "
                           "and H.CODIGO_HISTORICO = %1 order by E.CODIGO_HISTORICO")
                .arg(target));
    const QStringList parts = holder.split(QLatin1Char('|'));
    // Two parts, the code and the description; this would also stop the test if the description
    // had a bar in it.
    ASSERT_EQ(parts.size(), 2);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    SelectCode(screen, target);
    ModalDriver driver;
    driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("Yes"));
    QString shown;
    // The text is copied out while the dialog is open and compared after the whole run, since the
    // dialog may be gone by then.
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* dialog) {
        shown = ErrorText(dialog);
        // The parameter goes into the file name so that the two engines do not overwrite each
        // other's picture.
        SaveScreenshot(dialog, QStringLiteral("refusal-reversal-link-%1").arg(GetParam()));
        ModalDriver::Press(dialog, Qt::Key_Escape);
    });
    // The click covers the whole exchange: the question, the answer, the refusal by the database
    // and the dialog that explains it.
    ModalDriver::Click(screen, QStringLiteral("B_Exclui"));
    EXPECT_TRUE(driver.Done());
    // The same text on both engines: the entry by code and description, and what to do.
    EXPECT_EQ(shown, QStringLiteral("Este histórico não pode ser excluído: ele é o histórico de "
                                    "estorno do histórico %1 - %2.\nAltere antes o campo "
                                    "Histórico Estorno desse histórico (ou exclua-o) e tente "
                                    "de novo.")
                         .arg(parts[0], parts[1]));
    EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO where "
                                 "CODIGO_HISTORICO = ") +
                  target),
              QStringLiteral("1"));
}

TEST_P(RegisterTest, ARefusedSaveSaysWhichFieldAndWhatToDo) {
    // Any existing code would do; the lowest is sure to be taken.
    const QString taken = One(QStringLiteral("select min(CODIGO_HISTORICO) from "
                                             "QUIRA_FIS.HISTORICO"));
    const QString before = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    const struct {
        const char* name;
        QString code;        // typed into the code box; empty keeps the proposed one
        QString description; // typed into the description box
        QString expected;    // what the error dialog says
    } cases[] = {
        {"taken code", taken, QStringLiteral("CÓDIGO REPETIDO"),
         QStringLiteral("O código informado já é usado por outro histórico.\nInforme outro "
                        "código no campo Código.")},
        {"empty description", QString(), QString(),
         QStringLiteral("O campo Descrição está vazio.\nInforme a descrição do histórico.")},
    };
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        ModalDriver driver;
        // Saving brings up the error dialog, leaving brings up the question about the changes, so
        // the two expectations after this one follow that order.
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            if (!c.code.isEmpty()) Type(editor, "DBEdit20", c.code);
            // In the second case this types nothing and only clears the box, which is the empty
            // description being tested.
            Type(editor, "DBEdit1", c.description);
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
            // The refusal leaves the editor open with what was typed.
            EXPECT_TRUE(editor->isVisible());
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* dialog) {
            shown = ErrorText(dialog);
            ModalDriver::Press(dialog, Qt::Key_Escape);
        });
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), before);
    }
    // Letters in the code box: said as soon as the box is left.
    QString shown;
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        Type(editor, "DBEdit20", QStringLiteral("12a"));
        // Moving the focus is what leaves the box, and the error dialog opens and closes during
        // this call.
        Child<QLineEdit>(editor, "DBEdit1")->setFocus();
        // The letters are replaced by a plain number, so that leaving the editor brings the
        // question about the changes and not the same error again.
        Type(editor, "DBEdit20", QStringLiteral("12"));
        ModalDriver::Click(editor, QStringLiteral("B_Sair"));
    });
    driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* dialog) {
        shown = ErrorText(dialog);
        ModalDriver::Press(dialog, Qt::Key_Escape);
    });
    driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(shown, QStringLiteral("O código do histórico deve ser um número.\nApague as letras "
                                    "do campo Código e informe um número."));
}

TEST_P(RegisterTest, TheReversalSearchListsEveryOtherEntryWhateverTheCodeBoxHolds) {
    const QString total = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    const struct {
        const char* name;
        QString code;
        // An offset to the number of all entries: with 40 entries the empty code must list 40, and
        // an existing code 39, because the entry carrying that code is not offered as its own
        // reversal.
        int listed; // rows the search shows, counted against the register's
    } cases[] = {{"empty code", QString(), 0},
                 {"own code",
                  One(QStringLiteral("select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO")),
                  -1}};
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A start value that no expected count can equal, so a search window that never opened
        // cannot pass for a right answer.
        int rows = -100;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            Type(editor, "DBEdit20", c.code);
            Type(editor, "DBEdit1", QStringLiteral("PESQUISA"));
            ModalDriver::Click(editor, QStringLiteral("SpeedButton8"));
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget* search) {
            rows = Child<QAbstractItemView>(search, "DBGrid1")->model()->rowCount();
            // Escape leaves the search without picking, and the editor's handler goes on to
            // "B_Sair".
            ModalDriver::Press(search, Qt::Key_Escape);
        });
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(rows, total.toInt() + c.listed);
    }
}

TEST_P(RegisterTest, TheRegistersBoxesAreTitledAndButtonedInTheSessionsLanguage) {
    const struct {
        // Numbered as in the session table: 1 Portuguese, 2 Spanish, 3 English. The two titles
        // belong to different boxes, an error and a warning, and are checked one after the other
        // in the same round.
        int language;
        const char* errorTitle;
        const char* warningTitle;
    } cases[] = {{1, "Erro", "Advertência"}, {2, "Error", "Advertencia"}, {3, "Error", "Warning"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '%1', 1)")
                 .arg(c.language));
        dbSync_(nullptr, host_, nullptr);
        // The reversal rule's own box.
        QWidget* screen = OpenScreen();
        ASSERT_TRUE(screen);
        QString title;
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            Type(editor, "DBEdit1", QStringLiteral("IDIOMA"));
            // The entry's own proposed code is given as its reversal, the quickest way to get the
            // rule's box to appear.
            Type(editor, "DBEdit2", Child<QLineEdit>(editor, "DBEdit20")->text());
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
            // Read while the box is open. The variable is used again for the clock warning, after
            // the first title has been compared.
            title = box->windowTitle();
            ModalDriver::Click(box, QStringLiteral("OK"));
        });
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(title, QString::fromUtf8(c.errorTitle));
        // Closed before the clock is changed, so the warning below belongs to the new call alone.
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));

        // The clock warning.
        char error[256] = "";
        // Four hours are beyond the three that are accepted, so the waiting call shows the warning
        // in place of the screen.
        ASSERT_EQ(quira_connection_set_clock_offset(host_, 4 * 3600, error, sizeof error), QUIRA_OK)
            << error;
        ModalDriver warning;
        warning.Expect(QStringLiteral("MessageBox"), [&](QWidget* box) {
            title = box->windowTitle();
            ModalDriver::Click(box, QStringLiteral("OK"));
        });
        open_(nullptr, 1);
        EXPECT_TRUE(warning.Done());
        EXPECT_EQ(title, QString::fromUtf8(c.warningTitle));
        // Put back to zero so that the next language starts with clocks that agree.
        ASSERT_EQ(quira_connection_set_clock_offset(host_, 0, error, sizeof error), QUIRA_OK);
    }
}

TEST_P(RegisterTest, ARefusedDeleteOfAnEntryInUseSaysSoAndShowsEachExplanationWhole) {
    const QString used = One(QStringLiteral(
        "select min(CODIGO_HISTORICO) from QUIRA_FIS.HISTORICO H where exists (select 1 from "
        "QUIRA_FIS.LANCAMENTO_CONTABIL L where L.ID_HISTORICO = H.ID_HISTORICO)"));
    ASSERT_FALSE(used.isEmpty());
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    SelectCode(screen, used);
    QString refusal;
    QStringList details;
    // Measured inside the handler, while the label is on the screen, and checked at the end.
    bool wholeOnScreen = false;
    ModalDriver driver;
    driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("Yes"));
    driver.Expect(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget* w) {
        auto* line = Child<QLabel>(w, "lblRecusa");
        auto* detail = Child<QLabel>(w, "DBTextDetalhe");
        auto* grid = Child<QAbstractItemView>(w, "cxGrid1DBTableView1");
        if (!line || !detail || !grid) return;
        // A label that exists but is hidden counts as no text, so the comparison below also proves
        // that the user can see it.
        refusal = line->isVisible() ? line->text() : QString();
        SaveScreenshot(w, QStringLiteral("refusal-in-use-%1").arg(GetParam()));
        // Every row's explanation, read under the grid as the current row moves.
        grid->setFocus();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            // The first row is expected to be current already; each Down moves one further, and
            // the label below the grid must have changed by the time it is read.
            if (r > 0) QTest::keyClick(grid, Qt::Key_Down);
            details << detail->text();
        }
        // heightForWidth gives the height the wrapped text needs at the label's present width. A
        // label at least that high cuts no line. This is measured with the explanation of the last
        // row showing.
        wholeOnScreen = detail->isVisible() && detail->wordWrap() &&
                        detail->height() >= detail->heightForWidth(detail->width());
        ModalDriver::Press(w, Qt::Key_Escape);
    });
    ModalDriver::Click(screen, QStringLiteral("B_Exclui"));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(refusal, QStringLiteral("A exclusão foi recusada e nada foi excluído: há "
                                      "lançamentos contábeis que o usam. Veja abaixo o motivo."));
    // One explanation per accounting entry, each whole (the grid's column is cut).
    const QStringList entries = Rows(
        QStringLiteral(
            "select L.ID_LANCAMENTO from QUIRA_FIS.LANCAMENTO_CONTABIL L, QUIRA_FIS.HISTORICO H "
            "where L.ID_HISTORICO = H.ID_HISTORICO and H.CODIGO_HISTORICO = ") +
        used);
    // One line in the grid is expected for each accounting entry that uses the deleted one, so the
    // two lists must be equally long.
    ASSERT_EQ(details.size(), entries.size());
    for (const QString& d : details) {
        // The beginning and the end are both checked, which shows that neither side of the text
        // was cut.
        EXPECT_TRUE(d.startsWith(QStringLiteral("O lançamento "))) << d.toStdString();
        EXPECT_TRUE(d.endsWith(QStringLiteral(
            "que não pode ser excluído enquanto houver lançamentos contábeis com ele.")))
            << d.toStdString();
        EXPECT_GT(d.size(), 100);
    }
    // A set drops repeated texts, so equal sizes mean that all the explanations differ. If the
    // label had not followed the current row, they would repeat.
    EXPECT_EQ(QSet<QString>(details.begin(), details.end()).size(), details.size());
    EXPECT_TRUE(wholeOnScreen);
    EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO where "
                                 "CODIGO_HISTORICO = ") +
                  used),
              QStringLiteral("1"));
}

// The preview, the save dialog and Qt's own windows of the listing speak the session's
// language, and the count of a long list has its thousands as that language writes them.
TEST_P(RegisterTest, TheListingsWindowsSpeakTheSessionsLanguageAndThePdfIsNamedByTheListing) {
    // Over a thousand entries: the demo's, and each of them again for each of the first 20.
    const QString key = QStringLiteral("1000000 + A.ID_HISTORICO * 100 + B.ID_HISTORICO");
    // arg puts the key expression in both places of %1, so key and code are equal. With B at most
    // 20 and multiplied by 1, two pairs cannot collide: A = 7 and B = 3 give 1000703, A = 8 and B
    // = 3 give 1000803.
    Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                        "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) select %1, %1, A.DESCRICAO, "
                        "'A', 0 from QUIRA_FIS.HISTORICO A, QUIRA_FIS.HISTORICO B "
                        "where B.ID_HISTORICO <= 20")
             .arg(key));
    const int total = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")).toInt();
    // The expected text has exactly one separator, so the total must have four digits.
    ASSERT_TRUE(total >= 1000 && total < 10000) << total;
    // The count with a separator after its thousands (none: the digits together).
    auto grouped = [total](const char* separator) {
        // The remainder is padded to three digits: 1005 with "." becomes "1.005", not "1.5". With
        // an empty separator it is the plain number, "1005".
        return QString::number(total / 1000) + QString::fromLatin1(separator) +
               QStringLiteral("%1").arg(total % 1000, 3, 10, QLatin1Char('0'));
    };
    const struct {
        int language;
        const char* cancel;    // the file and print dialogs' cancel button
        const char* title;     // the listing's heading, the PDF's name and title
        const char* page;      // the preview's page label, before the count
        const char* save;      // the preview's save button
        const char* saveTitle; // the save dialog's title
        const char* listed;    // the count at the listing's end, and under the grid
        const char* status;
        const char* thousands; // Spanish groups the digits from five on only
    } cases[] = {{1, "Cancelar", "Listagem Histórico", "Página 1 de ", "Salvar...",
                  "Salvar relatório", "%1 registros listados", "%1 registros", "."},
                 {2, "Cancelar", "ListadoHistórico", "Página 1 de ", "Guardar...",
                  "Guardar informe", "%1 registros listados", "%1 registros", ""},
                 {3, "Cancel", "ReportHistórico", "Page 1 of ", "Save...", "Save report",
                  "%1 entries listed", "%1 entries", ","}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '%1', 1)")
                 .arg(c.language));
        dbSync_(nullptr, host_, nullptr);
        QWidget* screen = OpenScreen();
        ASSERT_TRUE(screen);
        // The path holds the listing's heading as the file name. The test never types it: the save
        // dialog must propose it, and the file is then looked for here.
        const QString pdf = folder_.Path(QString::fromUtf8(c.title) + QStringLiteral(".pdf"));
        QString proposed, saveCancel, printCancel, saveTitle;
        ModalDriver driver;
        // The three clicks open the save dialog, then the print dialog, then close the preview.
        // The two expectations that follow are in the same order, and each is dealt with inside
        // its click.
        driver.Expect(QStringLiteral("TReportPreview"), [&](QWidget* preview) {
            EXPECT_TRUE(
                Child<QLabel>(preview, "L_Page")->text().startsWith(QString::fromUtf8(c.page)));
            EXPECT_EQ(Child<QAbstractButton>(preview, "B_Save")->text(), QString::fromUtf8(c.save));
            ModalDriver::Click(preview, QStringLiteral("B_Save"));
            ModalDriver::Click(preview, QStringLiteral("B_Print"));
            ModalDriver::Click(preview, QStringLiteral("B_Close"));
        });
        driver.Expect(QStringLiteral("QFileDialog"), [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            // value(0) gives an empty string when nothing is proposed, which fails the comparison
            // below without an index out of range.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            saveTitle = dialog->windowTitle();
            // The button box is a child of Qt's own file dialog. Without it the text stays empty
            // and the check on the cancel button fails.
            if (auto* box = dialog->findChild<QDialogButtonBox*>())
                saveCancel = box->button(QDialogButtonBox::Cancel)->text();
            // Saved under the proposed name.
            dialog->setDirectory(folder_.Path());
            QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
        });
        driver.Expect(QStringLiteral("QPrintDialog"), [&](QWidget* w) {
            if (auto* box = w->findChild<QDialogButtonBox*>())
                printCancel = box->button(QDialogButtonBox::Cancel)->text();
            SaveScreenshot(w, QStringLiteral("print-dialog-%1-%2").arg(c.language).arg(GetParam()));
            // Closes the dialog as cancelled, so nothing goes to a printer.
            static_cast<QDialog*>(w)->done(QDialog::Rejected);
        });
        ModalDriver::Click(screen, QStringLiteral("B_Print"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(proposed, QString::fromUtf8(c.title) + QStringLiteral(".pdf"));
        EXPECT_EQ(saveTitle, QString::fromUtf8(c.saveTitle));
        // The mnemonic mark is taken out first, as "&Cancelar" and "Cancelar" are the same label
        // to the reader.
        EXPECT_EQ(saveCancel.remove(QLatin1Char('&')), QString::fromUtf8(c.cancel));
        EXPECT_EQ(printCancel.remove(QLatin1Char('&')), QString::fromUtf8(c.cancel));
        // The saved file carries the listing's heading as its title.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(20000));
        // The error output is added so that a missing file shows its reason in the failure
        // message.
        const QString meta = QString::fromUtf8(info.readAllStandardOutput()) +
                             QString::fromUtf8(info.readAllStandardError());
        // The blanks after "Title:" are the padding pdfinfo uses to line up its values, so the
        // comparison depends on that layout.
        EXPECT_TRUE(meta.contains(QStringLiteral("Title:           ") + QString::fromUtf8(c.title)))
            << meta.toStdString();
        const QString count = grouped(c.thousands);
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.listed).arg(count)))
            << text.right(300).toStdString();
        // The count under the grid arrives after the list itself, so this waits for it, while the
        // PDF's text is already complete.
        EXPECT_SOON_EQ(Child<QLabel>(screen, "L_Contagem")->text(),
                       QString::fromUtf8(c.status).arg(count));
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    }
}

TEST_P(RegisterTest, TypingStopsAtWhatTheColumnsHold) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // 120 letters in two halves. Cut at 100, they leave 60 of the first and 40 of the second,
    // which shows that the front is kept and the keys beyond the limit are dropped.
    const QString typed = QString(60, QLatin1Char('a')) + QString(60, QLatin1Char('b'));
    ModalDriver driver;
    driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
        // Eleven keys are pressed and the first nine stay.
        Type(editor, "DBEdit20", QStringLiteral("12345678901"));
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit20")->text(), QStringLiteral("123456789"));
        // A known code that fits in full, so the saved row can be found again by it.
        Type(editor, "DBEdit20", QStringLiteral("987654321"));
        Type(editor, "DBEdit1", typed);
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit1")->text(), typed.left(100).toUpper());
        // The reversal's code box holds a code too.
        Type(editor, "DBEdit2", QStringLiteral("1010101010"));
        EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit2")->text(), QStringLiteral("101010101"));
        // Emptied again so that the entry is saved without a reversal; the number typed above was
        // there for its length only.
        Type(editor, "DBEdit2", QString());
        ModalDriver::Click(editor, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Novo"));
    ASSERT_TRUE(driver.Done());
    // Reads the row back to see that the text stored is the same hundred capitals the box showed.
    EXPECT_EQ(One(QStringLiteral("select DESCRICAO from QUIRA_FIS.HISTORICO where "
                                 "CODIGO_HISTORICO = 987654321")),
              typed.left(100).toUpper());
}

// A value its column cannot hold that reaches the save anyway (here the next code after the
// largest one the column holds) is refused naming the field and the limit, in the user's
// language; nothing is stored and the editor keeps the row for correction.
TEST_P(RegisterTest, ACodeTooLargeIsRefusedNamingTheFieldInTheUsersLanguage) {
    // The next code proposed is the highest plus one, here 1000000000, a digit more than the
    // column takes. The entry with code 101 must exist for this to work.
    Exec(QStringLiteral("update QUIRA_FIS.HISTORICO set CODIGO_HISTORICO = 999999999 where "
                        "CODIGO_HISTORICO = 101"));
    const QString before = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO"));
    const struct {
        int language;
        const char* shown;
    } cases[] = {
        {1, "O campo \"Código\" aceita números de no máximo 9 dígitos."},
        {2, "El campo \"Código\" acepta números de como máximo 9 dígitos."},
        {3, "The field \"Código\" holds numbers of at most 9 digits."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '%1', 1)")
                 .arg(c.language));
        dbSync_(nullptr, host_, nullptr);
        QWidget* screen = OpenScreen();
        ASSERT_TRUE(screen);
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            // The ten digits come from the program and not from the keyboard, so the box's limit
            // on typing does not stop them and the save has to.
            EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit20")->text(), QStringLiteral("1000000000"));
            Type(editor, "DBEdit1", QStringLiteral("GRANDE DEMAIS"));
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
            EXPECT_TRUE(editor->isVisible());
            // After the refusal the editor still holds what was typed, ready to be corrected.
            EXPECT_EQ(Child<QLineEdit>(editor, "DBEdit1")->text(), QStringLiteral("GRANDE DEMAIS"));
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        // This refusal comes in a plain message box. The second box expected below is the question
        // on leaving the editor.
        driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
            EXPECT_EQ(MessageOf(box), QString::fromUtf8(c.shown));
            ModalDriver::Click(box, QStringLiteral("OK"));
        });
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction("No"));
        ModalDriver::Click(screen, QStringLiteral("B_Novo"));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")), before);
        // The next round needs a screen built in its own language, so this one is closed.
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    }
}

TEST_P(RegisterTest, ExportWritesTheListAsShownInTheChosenFormat) {
    // Spanish, so the column titles and the dialog's title checked below are the Spanish ones.
    Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                        "('*BDE*LANGUAGE', '2', 1)"));
    dbSync_(nullptr, host_, nullptr);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Sorted by description, as a click on its title leaves it.
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 20, titles->height() / 2));
    // Both flags shown too: the ECD flag's cells go out as the single-entry flag's do.
    const QString partida = QStringLiteral("Permite Partida Simple");
    const QString ecd = QStringLiteral("Envía Nº Asiento ECD");
    // Choosing an item closes the menu, so it is opened anew for the second column.
    ClickMenuItem(RightClickTitle(screen, 0), partida);
    ClickMenuItem(RightClickTitle(screen, 0), ecd);
    const QStringList columns = ShownTitles(screen);
    // Later checks use fixed cell numbers: 2 is the single-entry flag and 3 the ECD flag. This
    // order must hold for them to mean anything.
    ASSERT_EQ(columns,
              (QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre"), partida, ecd}));
    QStringList shown;
    const QStringList codes = GridColumn(screen, 0);
    for (int r = 0; r < codes.size(); ++r) {
        QStringList cells;
        // Goes by the titles shown and finds the section of each, so the expected cells are in the
        // order on the screen and not in the order of the model.
        for (const QString& title : columns)
            cells << GridColumn(screen, TitleSection(screen, title))[r];
        shown << cells.join(QLatin1Char('|'));
    }
    // The grid must hold the whole table by now. If it had read only part, the expected rows would
    // be fewer than the exported ones.
    ASSERT_EQ(shown.size(), Rows(QStringLiteral("select 1 from QUIRA_FIS.HISTORICO")).size());
    const QStringList flags = GridColumn(screen, TitleSection(screen, ecd));
    // Both words must occur, or the comparison of the flags would cover one value only.
    ASSERT_TRUE(flags.contains(QStringLiteral("Sim")) && flags.contains(QStringLiteral("Não")));

    // The extension in the typed name chooses the format, with no other setting in the dialog.
    for (const char* name : {"lista.xlsx", "lista.csv"}) {
        SCOPED_TRACE(name);
        const QString path = folder_.Path(QString::fromLatin1(name));
        ModalDriver driver;
        driver.Expect(QStringLiteral("ExportFile"), [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exportar la lista"));
            // The name typed in the folder of the test, as a user would.
            dialog->setDirectory(folder_.Path());
            // "fileNameEdit" is the name box inside Qt's own file dialog. The folder is set first,
            // so the bare name is resolved against the test's folder.
            Child<QLineEdit>(dialog, "fileNameEdit")->setText(QString::fromLatin1(name));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ModalDriver::Click(screen, QStringLiteral("B_Exporta"));
        EXPECT_TRUE(driver.Done());
        QStringList rows;
        if (path.endsWith(QLatin1String(".xlsx"))) {
            const QJsonObject book = Spreadsheet::ReadXlsx(path);
            rows = Spreadsheet::XlsxRows(book);
            // Words in text cells, as the single-entry flag's.
            const QJsonArray first = book[QStringLiteral("rows")].toArray()[1].toArray();
            // Row 0 of the sheet holds the titles, so row 1 is the first entry. Its ECD cell must
            // be a text cell, and of the same type as the single-entry cell beside it.
            EXPECT_EQ(first[3].toObject()[QStringLiteral("type")].toString(), QStringLiteral("s"));
            EXPECT_EQ(first[3].toObject()[QStringLiteral("type")],
                      first[2].toObject()[QStringLiteral("type")]);
        } else {
            const QByteArray bytes = Spreadsheet::Bytes(path);
            // The CSV starts with the three bytes that mark UTF-8.
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            // Skips those three bytes and turns the separators into bars, so that both formats
            // compare with the same expected rows. This works as long as no cell holds a
            // semicolon. The empty part after the last line end is dropped.
            rows = QString::fromUtf8(bytes.mid(3))
                       .replace(QLatin1Char(';'), QLatin1Char('|'))
                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        ASSERT_FALSE(rows.isEmpty());
        // Titled in the session's language, rows in the order the grid shows them.
        EXPECT_EQ(rows.takeFirst(), columns.join(QLatin1Char('|')));
        // The title row was taken out by takeFirst just above, so the rows left are the entries
        // alone, compared in order as well as in content.
        EXPECT_EQ(rows, shown);
    }
}

TEST_P(RegisterTest, CancellingAnExportLeavesNoFile) {
    // Enough entries for the export to take a while: one more for each three entries.
    const QString key =
        QStringLiteral("1000000 + A.ID_HISTORICO * 100000 + B.ID_HISTORICO * 100 + C.ID_HISTORICO");
    // The rows grow with the product of the three sources. The key stays unique while B is below
    // 1000 and C below 100: A = 2, B = 3 and C = 4 give 1200304. All of them lie above a million,
    // clear of the existing codes.
    Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                        "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) select %1, %1, A.DESCRICAO, "
                        "'A', 0 from QUIRA_FIS.HISTORICO A, QUIRA_FIS.HISTORICO B, "
                        "QUIRA_FIS.HISTORICO C where C.ID_HISTORICO < 20")
             .arg(key));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    const QString path = folder_.Path(QStringLiteral("lista.xlsx"));
    QString label, cancel;
    ModalDriver driver;
    driver.Expect(QStringLiteral("ExportFile"), [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        dialog->setDirectory(folder_.Path());
        Child<QLineEdit>(dialog, "fileNameEdit")->setText(QStringLiteral("lista.xlsx"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The progress window must still be open when its button is pressed; this is what the many
    // rows are for.
    driver.Expect(QStringLiteral("ExportProgress"), [&](QWidget* progress) {
        label = progress->findChild<QLabel*>()->text();
        auto* button = progress->findChild<QPushButton*>();
        cancel = button->text();
        SaveScreenshot(progress, QStringLiteral("export-progress-%1").arg(GetParam()));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    ModalDriver::Click(screen, QStringLiteral("B_Exporta"));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(label.startsWith(QStringLiteral("Exportando: "))) << label.toStdString();
    EXPECT_EQ(cancel, QStringLiteral("Cancelar"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Looks for anything with the name in it, hidden files included, so a partly written file
    // under a temporary name would be found too. The check above covers the final name alone.
    EXPECT_EQ(
        QDir(folder_.Path()).entryList({QStringLiteral("*lista*")}, QDir::Files | QDir::Hidden),
        QStringList());
    EXPECT_TRUE(screen->isVisible());
}

TEST_P(RegisterTest, ImportPreviewsEachLinesVerdictAndStoresOnlyAFileWithoutFaults) {
    const QString bad = folder_.Path(QStringLiteral("ruim.csv"));
    const QString good = folder_.Path(QStringLiteral("bom.csv"));
    for (const auto& [path, text] :
         {std::pair{bad, "Código;Descrição;Tipo\n950;NOVO;A\n101;JÁ EXISTE;A\n"},
          std::pair{good, "Código;Descrição;Histórico Estorno\n950;NOVO;951\n951;OUTRO;950\n"}}) {
        // The file object ends with each turn of the loop, which writes out and closes the file
        // before the import reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString count = QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO");
    const QString before = One(count);
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Enabled here, where no restriction is set on the user.
    EXPECT_TRUE(Child<QWidget>(screen, "B_Importa")->isEnabled());
    auto choose = [&](const QString& name) {
        // The name is copied into the returned handler, because that handler runs later, when the
        // dialog opens, and the argument is gone by then.
        return [this, name](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            dialog->setDirectory(folder_.Path());
            Child<QLineEdit>(dialog, "fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(dialog, "accept");
        };
    };
    auto verdicts = [](QWidget* preview) {
        auto* table = Child<QTableWidget>(preview, "Linhas");
        QStringList out;
        // The first column is the line's number in the file and the last one its verdict, giving
        // texts such as "2 OK".
        for (int r = 0; r < table->rowCount(); ++r)
            out << table->item(r, 0)->text() + QLatin1Char(' ') +
                       table->item(r, table->columnCount() - 1)->text();
        return out;
    };

    // A file with a bad line: the preview says which and why, and cannot store.
    ModalDriver refused;
    refused.Expect(QStringLiteral("ImportFile"), choose(QStringLiteral("ruim.csv")));
    refused.Expect(QStringLiteral("ImportPreview"), [&](QWidget* preview) {
        SaveScreenshot(preview, QStringLiteral("import-preview-%1").arg(GetParam()));
        EXPECT_EQ(verdicts(preview), (QStringList{QStringLiteral("2 OK"),
                                                  QStringLiteral("3 código 101 já cadastrado")}));
        EXPECT_TRUE(Child<QLabel>(preview, "Resumo")
                        ->text()
                        .startsWith(QStringLiteral("1 de 2 linhas com erro: nada será gravado.")));
        EXPECT_FALSE(Child<QWidget>(preview, "B_Grava")->isEnabled());
        ModalDriver::Click(preview, QStringLiteral("B_Cancela"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Importa"));
    EXPECT_TRUE(refused.Done());
    EXPECT_EQ(One(count), before);

    // A right file is stored whole, each entry the reversal of the other, and listed.
    ModalDriver stored;
    stored.Expect(QStringLiteral("ImportFile"), choose(QStringLiteral("bom.csv")));
    stored.Expect(QStringLiteral("ImportPreview"), [&](QWidget* preview) {
        EXPECT_EQ(verdicts(preview), (QStringList{QStringLiteral("2 OK"), QStringLiteral("3 OK")}));
        ModalDriver::Click(preview, QStringLiteral("B_Grava"));
    });
    ModalDriver::Click(screen, QStringLiteral("B_Importa"));
    EXPECT_TRUE(stored.Done());
    // The join returns only entries whose link was really stored, so two rows prove both
    // directions, the forward one from 950 to 951 included.
    EXPECT_EQ(Rows(QStringLiteral("select T.CODIGO_HISTORICO, T.DESCRICAO, H.CODIGO_HISTORICO from "
                                  "QUIRA_FIS.HISTORICO T, QUIRA_FIS.HISTORICO H where "
                                  "T.ID_HISTORICO_ESTORNO = H.ID_HISTORICO and T.CODIGO_HISTORICO "
                                  ">= 950 order by 1")),
              (QStringList{QStringLiteral("950|NOVO|951"), QStringLiteral("951|OUTRO|950")}));
    // The list on the screen has been read again after the import.
    EXPECT_TRUE(GridColumn(screen, 0).contains(QStringLiteral("951")));
}

TEST_P(RegisterTest, AUserWhoMayNotInsertCannotImport) {
    char error[256] = "";
    // The first flag forbids inserting; the other two are left off.
    ASSERT_EQ(quira_connection_set_restrictions(host_, 1, 0, 0, error, sizeof error), QUIRA_OK)
        << error;
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    auto* button = Child<QWidget>(screen, "B_Importa");
    // The button stays in its place and is only disabled, and exporting, which writes nothing to
    // the register, is still allowed.
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(Child<QWidget>(screen, "B_Exporta")->isEnabled());
}

// Entries whose code or description holds the text, ignoring case and accents, as the
// database holds them: "code|description".
QStringList Holding(const QStringList& rows, const QString& typed) {
    // The rows come in as "code|description" and only the descriptions go out, ready to compare
    // with column 1 of the grid. Code and description are tested separately, so a text cannot
    // match across the bar: "900" finds the entry 9001 by its code.
    QStringList found;
    for (const QString& row : rows)
        if (Plain(row.section(QLatin1Char('|'), 0, 0)).contains(Plain(typed)) ||
            Plain(row.section(QLatin1Char('|'), 1)).contains(Plain(typed)))
            found << row.section(QLatin1Char('|'), 1);
    return found;
}

TEST_P(RegisterTest, TypingNarrowsTheListOnTheServerIgnoringCaseAndAccents) {
    // The doubled quote is SQL for a single one, so the stored text is D'ÁGUA DEPÓSITO. It gives
    // the searches an apostrophe and accents to deal with.
    Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                        "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values (9001, 9001, "
                        "'D''ÁGUA DEPÓSITO', 'A', 0)"));
    const QStringList stored =
        Rows(QStringLiteral("select CODIGO_HISTORICO, DESCRICAO from QUIRA_FIS.HISTORICO"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    QObject* list = screen->findChild<QObject*>(QStringLiteral("MainTable"));
    ASSERT_TRUE(list);
    // The statement of the full list, kept to show later that a search changes it.
    const QString everything = list->property("SQLText").toString();
    auto* count = Child<QLabel>(screen, "L_Contagem");
    EXPECT_SOON_EQ(count->text(), QStringLiteral("%1 registros").arg(stored.size()));
    // In turn: an accent left out, accents typed, an apostrophe, a part of a code, and a text that
    // nothing holds, whose list must become empty.
    const QString cases[] = {QStringLiteral("deposito"), QStringLiteral("ÇÃO DE"),
                             QStringLiteral("d'água"), QStringLiteral("900"),
                             QStringLiteral("nada assim")};
    for (const QString& typed : cases) {
        SCOPED_TRACE(typed.toStdString());
        const QStringList expected = Holding(stored, typed);
        // A text held by all the entries would leave the list as it is and prove nothing.
        ASSERT_LT(expected.size(), stored.size());
        Search(screen, typed);
        // Both sides are sorted because this test is about which entries are listed; their order
        // is tested elsewhere.
        EXPECT_SOON_EQ(Sorted(GridColumn(screen, 1)), Sorted(expected));
        // Exactly one entry takes the singular, and none takes the plural, "0 registros".
        EXPECT_SOON_EQ(count->text(), expected.size() == 1
                                          ? QStringLiteral("1 registro")
                                          : QStringLiteral("%1 registros").arg(expected.size()));
        // The server narrows the list: the typed text is bound, never part of the statement.
        const QString statement = list->property("SQLText").toString();
        EXPECT_NE(statement, everything);
        EXPECT_FALSE(statement.contains(typed, Qt::CaseInsensitive));
    }
    // A search's count stops at its limit and says so; the whole list's is whole.
    QObject* locator = nullptr;
    for (QObject* o : screen->findChildren<QObject*>())
        if (QLatin1String(o->metaObject()->className()) == QLatin1String("BrowseLocator"))
            locator = o;
    ASSERT_TRUE(locator);
    // setProperty returns true only for a property the class declares, so the ASSERT also notices
    // if it is renamed.
    ASSERT_TRUE(locator->setProperty("CountLimit", 2));
    const QStringList many = Holding(stored, QStringLiteral("de"));
    // More than the limit of 2 is needed, or the count would be given exactly.
    ASSERT_GT(many.size(), 2);
    Search(screen, QStringLiteral("de"));
    // The limit applies to the count alone: the list still shows all the matching entries.
    EXPECT_SOON_EQ(Sorted(GridColumn(screen, 1)), Sorted(many));
    EXPECT_SOON_EQ(count->text(), QStringLiteral("Mais de 2 registros"));
    // Escape empties the box and brings the whole list back; Ctrl+F comes back to the box.
    auto* box = Child<QLineEdit>(screen, "E_Localiza");
    // In the search box Escape clears the text; the check further down that the screen is still
    // visible makes sure it did not close the window as well.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_SOON_EQ(GridColumn(screen, 1).size(), stored.size());
    EXPECT_SOON_EQ(count->text(), QStringLiteral("%1 registros").arg(stored.size()));
    EXPECT_TRUE(screen->isVisible());
    Child<QWidget>(screen, "DBGrid1")->setFocus();
    // The key goes to whatever has the focus, the grid at this point, because the shortcut has to
    // work from outside the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
    Search(screen, QStringLiteral("deposito"));
    EXPECT_SOON_EQ(Sorted(GridColumn(screen, 1)),
                   Sorted(Holding(stored, QStringLiteral("deposito"))));
    SaveScreenshot(screen, QStringLiteral("register-search"));
}

TEST_P(RegisterTest, SortAndRefreshKeepTheSearchAndTheCurrentEntry) {
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    Search(screen, QStringLiteral("pagamento"));
    const QStringList matching =
        Holding(Rows(QStringLiteral("select CODIGO_HISTORICO, DESCRICAO from QUIRA_FIS.HISTORICO")),
                QStringLiteral("pagamento"));
    // Waits until the list has narrowed; selecting a row earlier could pick one that the search is
    // about to replace.
    EXPECT_SOON_EQ(Sorted(GridColumn(screen, 1)), Sorted(matching));
    const QString ferias = One(QStringLiteral("select CODIGO_HISTORICO from QUIRA_FIS.HISTORICO "
                                              "where DESCRICAO = 'PAGAMENTO DE FÉRIAS'"));
    SelectCode(screen, ferias);
    const QString current = ferias + QStringLiteral("|PAGAMENTO DE FÉRIAS");
    // Sets the starting point: the checks after the sort and after the refresh compare the current
    // entry with this one.
    ASSERT_EQ(CurrentRow(screen), current);

    // A title click sorts what the search left, shows the direction, keeps the entry current.
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    ClickTitle(screen, 1);
    // The matching entries in order of description, with nothing added: the sort kept the search.
    EXPECT_EQ(GridColumn(screen, 1), Sorted(matching));
    EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(CurrentRow(screen), current);

    // Another workstation adds an entry: F5 shows it, in order, with the same entry current;
    // the toolbar button does the same.
    Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                        "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values (9002, 9002, "
                        "'PAGAMENTO A VISTA', 'A', 0)"));
    Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                        "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values (9003, 9003, "
                        "'OUTRA COISA', 'A', 0)"));
    // Of the two entries added above, one matches the search and must appear, while "OUTRA COISA"
    // must stay out.
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(GridColumn(screen, 1),
              Sorted(matching + QStringList{QStringLiteral("PAGAMENTO A VISTA")}));
    EXPECT_EQ(CurrentRow(screen), current);
    EXPECT_EQ(Child<QLineEdit>(screen, "E_Localiza")->text(), QStringLiteral("pagamento"));
    // One more than before, as only one of the two new entries counts.
    EXPECT_SOON_EQ(Child<QLabel>(screen, "L_Contagem")->text(),
                   QStringLiteral("%1 registros").arg(matching.size() + 1));
    // The current entry gone, the list starts at its top.
    Exec(QStringLiteral("delete from QUIRA_FIS.HISTORICO where CODIGO_HISTORICO = ") + ferias);
    // Pressing the button must do the same as F5. The entry that was current no longer exists, so
    // there is nothing to return to.
    ModalDriver::Click(screen, QStringLiteral("B_Atualiza"));
    EXPECT_FALSE(GridColumn(screen, 1).contains(QStringLiteral("PAGAMENTO DE FÉRIAS")));
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// A title click over a long list shows the new order's start at once: the entry current
// before is looked for among the first rows only, not through the whole list.
TEST_P(RegisterTest, ASortOfALongListDoesNotReadItToTheEnd) {
    constexpr int kAdded = 2500;
    {
        // One query with parameters serves for all the rows, with new values set before each run.
        // The block ends its life before the screen is opened.
        TQuery insert;
        insert.SetDatabaseName(QStringLiteral("Host"));
        insert.SQL().Add(QStringLiteral(
            "insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO, TIPO, "
            "PERMITE_PARTIDA_SIMPLES) values (:ID, :CODIGO, :DESCRICAO, 'A', 0)"));
        // The upper bound is included, so 2501 rows go in: number 0 is the special one and the
        // other 2500 fill the list.
        for (int i = 0; i <= kAdded; ++i) {
            // The first by code is the last by description.
            insert.ParamByName(QStringLiteral("ID")).SetValue(70000 + i);
            // Row 0 gets code 1 and a description starting with ZZZ, so it is near the top when
            // sorted by code and at the end when sorted by description. The others get codes 70001
            // to 72500.
            insert.ParamByName(QStringLiteral("CODIGO")).SetValue(i == 0 ? 1 : 70000 + i);
            insert.ParamByName(QStringLiteral("DESCRICAO"))
                .SetValue(i == 0 ? QStringLiteral("ZZZ ÚLTIMO")
                                 : QStringLiteral("LONGA %1").arg(i));
            insert.ExecSQL();
        }
    }
    const int total = One(QStringLiteral("select count(*) from QUIRA_FIS.HISTORICO")).toInt();
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    // Sorted by code first, to have the entry within the rows already read when it is looked for.
    ClickTitle(screen, 0);
    SelectCode(screen, QStringLiteral("1"));
    ASSERT_EQ(CurrentRow(screen), QStringLiteral("1|ZZZ ÚLTIMO"));
    ClickTitle(screen, 1);
    // The model has read less than half of the rows. Had the sort gone looking for the current
    // entry to the end, it would have read them all, since that entry is now the last.
    EXPECT_LT(grid->model()->rowCount(), total / 2);
    // Not found among the first rows, the old entry is given up and the list starts at its top.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_NE(CurrentRow(screen), QStringLiteral("1|ZZZ ÚLTIMO"));
}

TEST_P(RegisterTest, TheChosenColumnsShowInTheirOrderAndWidthsAndComeBackAtTheNextOpening) {
    // Each type, and both flags set, clear and (the ECD flag) left empty.
    for (const char* values :
         {"9001, 9001, 'DEBITO DE TESTE', 'D', 1, 1", "9002, 9002, 'CREDITO DE TESTE', 'C', 0, 0",
          "9003, 9003, 'AMBOS DE TESTE', 'A', 0, null"})
        Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                            "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES, ENVIA_NUM_LANC_ECD) "
                            "values (%1)")
                 .arg(QString::fromLatin1(values)));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    const QStringList standard = {QStringLiteral("Código"), QStringLiteral("Descrição")};
    ASSERT_EQ(ShownTitles(screen), standard);
    // Kept to compare with the width after the standard layout is restored at the end.
    const int codeWidth = TitleWidth(screen, QStringLiteral("Código"));

    // A right click on the titles lists every column the list can show, those shown checked.
    QMenu* menu = RightClickTitle(screen, 1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(MenuItems(menu),
              (QStringList{
                  QStringLiteral("[x] Código"), QStringLiteral("[x] Descrição"),
                  QStringLiteral("[ ] Tipo"), QStringLiteral("[ ] Permite Partida Simples"),
                  QStringLiteral("[ ] Envia Nº Lanç. ECD"), QStringLiteral("[ ] Histórico Estorno"),
                  QStringLiteral("[ ] Descrição Estorno"), QStringLiteral("Restaurar padrão")}));
    SaveScreenshot(menu, QStringLiteral("register-column-chooser-%1").arg(GetParam()));
    ClickMenuItem(menu, QStringLiteral("Tipo"));
    // A column that is switched on appears to the right of those already shown.
    EXPECT_EQ(ShownTitles(screen), standard + QStringList{QStringLiteral("Tipo")});

    // The screen's menu item opens the same menu.
    ModalDriver::Click(screen, QStringLiteral("Colunas1"));
    // The same object is looked up by name again, because this time the menu was opened through
    // the screen's own menu item and not by a right click.
    menu = screen->findChild<QMenu*>(QStringLiteral("PopupColunas"));
    ASSERT_TRUE(menu && menu->isVisible());
    ClickMenuItem(menu, QStringLiteral("Permite Partida Simples"));
    ClickMenuItem(RightClickTitle(screen, 0), QStringLiteral("Envia Nº Lanç. ECD"));
    // The type and the flags read as words, the ECD flag as the single-entry one beside it.
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    const int partida = TitleSection(screen, QStringLiteral("Permite Partida Simples"));
    const int ecd = TitleSection(screen, QStringLiteral("Envia Nº Lanç. ECD"));
    // Turns the alignment of a cell into a number, so that the two flag columns can be compared
    // without fixing which alignment they have.
    auto alignment = [grid](int row, int section) {
        return grid->model()
            ->index(row, section)
            .data(Qt::TextAlignmentRole)
            .value<Qt::Alignment>()
            .toInt();
    };
    const struct {
        const char *code, *tipo, *partida, *ecd;
    } cells[] = {{"9001", "Débito", "Sim", "Sim"},
                 {"9002", "Crédito", "Não", "Não"},
                 {"9003", "Ambos", "Não", "Não"}}; // the ECD flag empty reads as clear
    for (const auto& c : cells) {
        SCOPED_TRACE(c.code);
        // The sections found above stay valid for every row, but the row of each code has to be
        // looked up in the list.
        const int row = int(GridColumn(screen, 0).indexOf(QString::fromLatin1(c.code)));
        ASSERT_GE(row, 0);
        EXPECT_EQ(GridColumn(screen, TitleSection(screen, QStringLiteral("Tipo")))[row],
                  QString::fromUtf8(c.tipo));
        EXPECT_EQ(GridColumn(screen, partida)[row], QString::fromUtf8(c.partida));
        EXPECT_EQ(GridColumn(screen, ecd)[row], QString::fromUtf8(c.ecd));
        EXPECT_EQ(alignment(row, ecd), alignment(row, partida));
    }
    // Hiding them through the menu again.
    ClickMenuItem(RightClickTitle(screen, 0), QStringLiteral("Descrição"));
    ClickMenuItem(RightClickTitle(screen, 0), QStringLiteral("Envia Nº Lanç. ECD"));
    // What remains after hiding two of the five shown: the choice that is dragged, widened and
    // saved below.
    const QStringList chosen = {QStringLiteral("Código"), QStringLiteral("Tipo"),
                                QStringLiteral("Permite Partida Simples")};
    EXPECT_EQ(ShownTitles(screen), chosen);

    // Dragged: "Tipo" onto the first place, and widened by its right edge.
    QHeaderView* titles = grid->horizontalHeader();
    const int tipo = TitleSection(screen, QStringLiteral("Tipo"));
    const int y = titles->height() / 2;
    // Pressed 10 pixels inside the title, away from the resize border, and dropped 3 pixels from
    // the left edge, which is before the middle of the first title.
    DragTitle(screen, QPoint(titles->sectionViewportPosition(tipo) + 10, y), QPoint(3, y));
    const QStringList dragged = {QStringLiteral("Tipo"), QStringLiteral("Código"),
                                 QStringLiteral("Permite Partida Simples")};
    ASSERT_EQ(ShownTitles(screen), dragged);
    // Read after the move, since the title now stands elsewhere. The last pixel of a section is
    // its start plus its size minus one, and pressing there resizes it instead of moving it.
    const int edge = titles->sectionViewportPosition(tipo) + titles->sectionSize(tipo) - 1;
    DragTitle(screen, QPoint(edge, y), QPoint(edge + 60, y));
    // The width reached is kept, and the next opening must show exactly the same.
    const int tipoWidth = TitleWidth(screen, QStringLiteral("Tipo"));
    EXPECT_GT(tipoWidth, 100);
    // A sort reads the list again and keeps the layout.
    ClickTitle(screen, TitleSection(screen, QStringLiteral("Código")));
    EXPECT_EQ(ShownTitles(screen), dragged);

    // The next opening shows them so; another company has its own (the standard one).
    ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    // The layout was written when the screen closed or before; a new window must read it back, as
    // nothing is passed from the old one.
    screen = OpenScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(ShownTitles(screen), dragged);
    EXPECT_EQ(TitleWidth(screen, QStringLiteral("Tipo")), tipoWidth);
    ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    const QString otherCompany = One(
        QStringLiteral("select min(CODIGO_EMPRESA) from QUIRA_FIS.EMPRESA where CODIGO_EMPRESA <> "
                       "QUIRA.PKG_QUIRA.GET_EMPRESA"));
    // A database with a single company skips this part.
    if (!otherCompany.isEmpty()) {
        // Remembered so that the company can be set back at the end; the later openings expect the
        // first company's layout.
        const QString company = One(QStringLiteral("select QUIRA.PKG_QUIRA.GET_EMPRESA from dual"));
        Exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(%1); END;").arg(otherCompany));
        screen = OpenScreen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(ShownTitles(screen), standard);
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));
        Exec(QStringLiteral("BEGIN QUIRA.PKG_QUIRA.SET_EMPRESA(%1); END;").arg(company));
    }

    // Another suite user at the same workstation has their own too.
    char error[256] = "";
    // Only the user changes here, while the company and the settings folder stay the same, so the
    // standard columns show that the layout is kept per user.
    ASSERT_EQ(quira_connection_set_user(host_, "outra.pessoa", error, sizeof error), QUIRA_OK)
        << error;
    screen = OpenScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(ShownTitles(screen), standard);
    ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    // A null name takes the change of user back, and the layout saved before applies again.
    ASSERT_EQ(quira_connection_set_user(host_, nullptr, error, sizeof error), QUIRA_OK) << error;

    // "Restaurar padrão" gives back the two columns as they were, also at the next opening.
    screen = OpenScreen();
    ASSERT_TRUE(screen);
    ClickMenuItem(RightClickTitle(screen, TitleSection(screen, QStringLiteral("Tipo"))),
                  QStringLiteral("Restaurar padrão"));
    EXPECT_EQ(ShownTitles(screen), standard);
    // Restoring brings back the widths along with the choice and the order of the columns.
    EXPECT_EQ(TitleWidth(screen, QStringLiteral("Código")), codeWidth);
    ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    // Opened once more to see that the restored layout was stored and the dragged one is not read
    // again.
    screen = OpenScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(ShownTitles(screen), standard);
}

TEST_P(RegisterTest, TheExportAndTheListingFollowTheChosenColumnsAndSayWhatTheListShows) {
    // Sets the flag on one entry that the search for "pagamento" will find, so that the listed
    // rows show both "Sim" and "Não".
    Exec(QStringLiteral("update QUIRA_FIS.HISTORICO set ENVIA_NUM_LANC_ECD = 1 where "
                        "DESCRICAO = 'PAGAMENTO A FORNECEDORES'"));
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // Reversal code shown and dragged before the code, the ECD flag shown after the
    // description; the list searched and sorted.
    ClickMenuItem(RightClickTitle(screen, 0), QStringLiteral("Histórico Estorno"));
    auto* grid = Child<QTableView>(screen, "DBGrid1");
    QHeaderView* titles = grid->horizontalHeader();
    const int estorno = TitleSection(screen, QStringLiteral("Histórico Estorno"));
    const int y = titles->height() / 2;
    // Dropped at the far left, so the reversal code comes before the code although its section
    // number in the model is higher.
    DragTitle(screen, QPoint(titles->sectionViewportPosition(estorno) + 10, y), QPoint(3, y));
    ClickMenuItem(RightClickTitle(screen, 0), QStringLiteral("Envia Nº Lanç. ECD"));
    const QStringList chosen = {QStringLiteral("Histórico Estorno"), QStringLiteral("Código"),
                                QStringLiteral("Descrição"), QStringLiteral("Envia Nº Lanç. ECD")};
    ASSERT_EQ(ShownTitles(screen), chosen);
    Search(screen, QStringLiteral("pagamento"));
    const QStringList matching =
        Holding(Rows(QStringLiteral("select CODIGO_HISTORICO, DESCRICAO from QUIRA_FIS.HISTORICO")),
                QStringLiteral("pagamento"));
    // The search must have taken effect before the title is clicked and the columns are read.
    EXPECT_SOON_EQ(GridColumn(screen, 1).size(), matching.size());
    ClickTitle(screen, TitleSection(screen, QStringLiteral("Descrição")));
    // What the list shows of each entry: its description and its ECD flag, as words.
    const QStringList descriptions = GridColumn(screen, 1);
    const QStringList flags =
        GridColumn(screen, TitleSection(screen, QStringLiteral("Envia Nº Lanç. ECD")));
    ASSERT_TRUE(flags.contains(QStringLiteral("Sim")) && flags.contains(QStringLiteral("Não")));

    // The export's columns are those shown, in their order.
    const QString csv = folder_.Path(QStringLiteral("lista.csv"));
    ModalDriver driver;
    driver.Expect(QStringLiteral("ExportFile"), [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        dialog->setDirectory(folder_.Path());
        Child<QLineEdit>(dialog, "fileNameEdit")->setText(QStringLiteral("lista.csv"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ModalDriver::Click(screen, QStringLiteral("B_Exporta"));
    ASSERT_TRUE(driver.Done());
    // Leaves out the three bytes that mark UTF-8, which would otherwise stick to the first title.
    const QStringList lines = QString::fromUtf8(Spreadsheet::Bytes(csv).mid(3))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One line for each matching entry and one for the titles: the export follows the search.
    ASSERT_EQ(lines.size(), matching.size() + 1);
    EXPECT_EQ(lines.first(), chosen.join(QLatin1Char(';')));
    // Starts at 1 to pass over the titles, so line r belongs to row r - 1 of the grid. Comparing
    // the end of the line covers the last two columns, the description and the flag.
    for (int r = 1; r < lines.size(); ++r)
        EXPECT_TRUE(lines[r].endsWith(descriptions[r - 1] + QLatin1Char(';') + flags[r - 1]))
            << lines[r].toStdString();

    // The listing, saved as PDF: the columns shown in their order and at their widths, what
    // the list holds under the title, and how many entries at its end.
    const QString pdf = folder_.Path(QStringLiteral("Listagem Histórico.pdf"));
    ModalDriver print;
    print.Expect(QStringLiteral("TReportPreview"), [&](QWidget* preview) {
        ModalDriver::Click(preview, QStringLiteral("B_Save"));
        ModalDriver::Click(preview, QStringLiteral("B_Close"));
    });
    print.Expect(QStringLiteral("QFileDialog"), [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        dialog->setDirectory(folder_.Path());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ModalDriver::Click(screen, QStringLiteral("B_Print"));
    ASSERT_TRUE(print.Done());
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << pdf.toStdString();
    const QStringList pageLines = text.split(QLatin1Char('\n'));
    QString header;
    // The titles' line is the one with both words in this spelling. Entries are written in
    // capitals and do not match. simplified reduces the blanks of the page layout to single ones.
    for (const QString& l : pageLines)
        if (l.contains(QStringLiteral("Código")) && l.contains(QStringLiteral("Estorno")))
            header = l.simplified();
    EXPECT_EQ(header, chosen.join(QLatin1Char(' ')));
    // Each entry's line as the grid shows its row (an empty reversal code prints nothing).
    QStringList printed;
    for (const QString& l : pageLines)
        printed << l.simplified();
    for (int r = 0; r < descriptions.size(); ++r) {
        QStringList row;
        // The sections are listed in the order shown, with the dragged reversal code first.
        for (int section : {estorno, 0, 1, TitleSection(screen, chosen.last())})
            row << GridColumn(screen, section)[r];
        // An empty cell leaves no trace in a simplified line, so it must not leave a second blank
        // in the expected one.
        row.removeAll(QString());
        EXPECT_TRUE(printed.contains(row.join(QLatin1Char(' '))))
            << row.join(QLatin1Char(' ')).toStdString();
    }
    // The search and the order stand between the heading and the first column title, which is why
    // the expected text runs on into "Histórico Estorno".
    EXPECT_TRUE(text.simplified().contains(QStringLiteral(
        "Listagem Histórico Localizar: \"pagamento\" · Ordem: Descrição Histórico Estorno")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 registros listados").arg(matching.size())))
        << text.toStdString();
    // The columns as wide as the grid shows them, 10 units apart from the left margin (10 mm):
    // the numbers' titles end at their column's right edge, the description's starts at its
    // left one.
    const QMap<QString, QPair<double, double>> words = PdfLineWords(pdf, QStringLiteral("Estorno"));
    // Grid pixels count as 1/96 inch and PDF points are 1/72 inch, so one pixel is 0.75 points; 10
    // mm are 28.35 points. A first column 100 pixels wide would have its right edge at 28.35 + 101
    // * 0.75, about 104.1.
    const double point = 72.0 / 96.0, margin = 10 * 72 / 25.4;
    const int reversal = TitleWidth(screen, QStringLiteral("Histórico Estorno"));
    const int code = TitleWidth(screen, QStringLiteral("Código"));
    // The value's second part is the word's right edge, used for the titles set to the right; for
    // the description below the first part, the left edge, is taken. Three points of difference
    // are allowed.
    EXPECT_NEAR(words.value(QStringLiteral("Estorno")).second, margin + (1 + reversal) * point, 3);
    EXPECT_NEAR(words.value(QStringLiteral("Código")).second,
                margin + (1 + reversal + 10 + code) * point, 3);
    EXPECT_NEAR(words.value(QStringLiteral("Descrição")).first,
                margin + (1 + reversal + 10 + code + 10) * point, 3);
    // The page as a picture beside the screenshots, to be looked at.
    const QString shot =
        SaveScreenshot(screen, QStringLiteral("register-chosen-columns-%1").arg(GetParam()));
    QProcess png;
    // With -singlefile only one page is written, under the given name without a page number. It
    // goes into the folder of the screenshot saved just before.
    png.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
               QStringLiteral("-singlefile"), pdf,
               QFileInfo(shot).dir().filePath(
                   QStringLiteral("register-listing-page-%1").arg(GetParam()))});
    png.waitForFinished(20000);
}

TEST_P(RegisterTest, AReversalWithoutOneOfItsOwnIsOfferedThePairAndGetsItOnlyOnYes) {
    // Key and code are the same number in these four entries, so one can stand for the other in
    // the statements and checks below.
    for (const char* values : {"9101, 9101, 'ENTRADA A'", "9102, 9102, 'ENTRADA B'",
                               "9103, 9103, 'ENTRADA C'", "9104, 9104, 'ENTRADA D'"})
        Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                            "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values (%1, 'A', 0)")
                 .arg(QString::fromLatin1(values)));
    // D already has a reversal of its own.
    Exec(QStringLiteral("update QUIRA_FIS.HISTORICO set ID_HISTORICO_ESTORNO = 9103 "
                        "where ID_HISTORICO = 9104"));
    // Gives the code of an entry's reversal. An entry without one joins with nothing, so the
    // result is empty.
    const auto reversalOf = [this](const char* code) {
        return One(QStringLiteral("select H.CODIGO_HISTORICO from QUIRA_FIS.HISTORICO T, "
                                  "QUIRA_FIS.HISTORICO H where H.ID_HISTORICO = "
                                  "T.ID_HISTORICO_ESTORNO and T.CODIGO_HISTORICO = ") +
                   QString::fromLatin1(code));
    };
    QWidget* screen = OpenScreen();
    ASSERT_TRUE(screen);
    // A's reversal typed in the editor, saved; the question (if any) answered.
    const auto setReversal = [&](const char* reversal, const char* answer, QString* asked) {
        // Each call changes the same entry, 9101, so the later calls replace the reversal set by
        // the earlier ones. A null answer means that no question may come, and then the third
        // argument is not used.
        SelectCode(screen, QStringLiteral("9101"));
        ModalDriver driver;
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            Type(editor, "DBEdit2", QString::fromLatin1(reversal));
            // Leaving the box looks the code up before the save is pressed.
            QTest::keyClick(Child<QWidget>(editor, "DBEdit2"), Qt::Key_Tab);
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
        });
        if (answer)
            driver.Expect(QStringLiteral("MessageDlg"), [&](QWidget* box) {
                *asked = MessageOf(box);
                ModalDriver::Click(box, QString::fromLatin1(answer));
            });
        ModalDriver::Click(screen, QStringLiteral("B_Altera"));
        EXPECT_TRUE(driver.Done());
        // Nothing more was asked.
        EXPECT_EQ(driver.Seen().size(), answer ? 2 : 1) << driver.Seen().join(u',').toStdString();
    };

    QString asked;
    setReversal("9102", "No", &asked);
    EXPECT_EQ(asked, QStringLiteral("O histórico 9102 - ENTRADA B não tem histórico de estorno.\n\n"
                                    "Definir também o histórico 9101 - ENTRADA A como estorno do "
                                    "histórico 9102 - ENTRADA B?"));
    // Answering "No" still saves the entry's own reversal; only the link in the other direction is
    // left out.
    EXPECT_EQ(reversalOf("9101"), QStringLiteral("9102"));
    EXPECT_EQ(reversalOf("9102"), QString());

    setReversal("9103", "Yes", &asked);
    EXPECT_TRUE(asked.contains(QStringLiteral("9101 - ENTRADA A como estorno do histórico 9103")));
    // With "Yes" both directions are stored. The earlier reversal, 9102, is no longer linked and
    // stays without one of its own.
    EXPECT_EQ(reversalOf("9101"), QStringLiteral("9103"));
    EXPECT_EQ(reversalOf("9103"), QStringLiteral("9101"));
    EXPECT_EQ(reversalOf("9102"), QString());
    // The list shows the pair, the entry saved still current.
    ClickMenuItem(RightClickTitle(screen, 0), QStringLiteral("Histórico Estorno"));
    const int reversal = TitleSection(screen, QStringLiteral("Histórico Estorno"));
    const QStringList codes = GridColumn(screen, 0), reversals = GridColumn(screen, reversal);
    // The changed partner must show its new reversal in the list without a refresh, although it
    // was not the entry being edited.
    EXPECT_EQ(reversals.value(int(codes.indexOf(QStringLiteral("9103")))), QStringLiteral("9101"));
    EXPECT_EQ(CurrentRow(screen), QStringLiteral("9101|ENTRADA A"));

    // An entry that has a reversal of its own is not asked about.
    setReversal("9104", nullptr, nullptr);
    // Entry 9104 already points to 9103, so nothing is asked and its own link stays as it was.
    EXPECT_EQ(reversalOf("9101"), QStringLiteral("9104"));
    EXPECT_EQ(reversalOf("9104"), QStringLiteral("9103"));
}

TEST_P(RegisterTest, AnEntryChangedByAnotherUserIsRefusedSayingToPressF5InTheUsersLanguage) {
    const struct {
        int language;
        const char* advice;
    } cases[] = {{1, "Pressione F5 (Atualiza) para ler a lista novamente"},
                 {2, "Pulse F5 (Actualiza) para leer la lista de nuevo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Exec(QStringLiteral("insert into quira.quira_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '%1', 1)")
                 .arg(c.language));
        dbSync_(nullptr, host_, nullptr);
        // The same key can be inserted in both rounds because the entry is deleted again in each.
        Exec(QStringLiteral("insert into QUIRA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, "
                            "DESCRICAO, TIPO, PERMITE_PARTIDA_SIMPLES) values (9201, 9201, "
                            "'APAGADO POR OUTRO', 'A', 0)"));
        QWidget* screen = OpenScreen();
        ASSERT_TRUE(screen);
        SelectCode(screen, QStringLiteral("9201"));
        // Another workstation deletes the entry while this one has it on the screen.
        Exec(QStringLiteral("delete from QUIRA_FIS.HISTORICO where ID_HISTORICO = 9201"));
        QString shown;
        ModalDriver driver;
        // Saving meets a row that is no longer there and brings the error dialog; the editor then
        // stays open and is left with "B_Sair", which asks about the changes.
        driver.Expect(QStringLiteral("F_HistoricoDetalhe"), [&](QWidget* editor) {
            Type(editor, "DBEdit1", QStringLiteral("ALTERADO AQUI"));
            ModalDriver::Click(editor, QStringLiteral("B_Grava"));
            ModalDriver::Click(editor, QStringLiteral("B_Sair"));
        });
        driver.Expect(QStringLiteral("F_Erro"), [&](QWidget* w) {
            QStringList texts;
            // Only the property "plainText" is read; widgets that lack it add an empty line, which
            // does no harm to a search for a part of the text.
            for (QWidget* child : w->findChildren<QWidget*>())
                texts << child->property("plainText").toString();
            shown = texts.join(QLatin1Char('\n'));
            SaveScreenshot(w, QStringLiteral("register-refusal-f5-%1").arg(c.language));
            w->close();
        });
        // Closing the editor after the refusal: its changes are not kept.
        driver.Expect(QStringLiteral("MessageDlg"), ModalDriver::ClickAction(QStringLiteral("No")));
        ModalDriver::Click(screen, QStringLiteral("B_Altera"));
        EXPECT_TRUE(driver.Done());
        // Only the advice is looked for, as the rest of the message is not what this test is
        // about.
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.advice))) << shown.toStdString();
        // F5 does as it says: the list no longer holds the entry.
        QTest::keyClick(Child<QWidget>(screen, "DBGrid1"), Qt::Key_F5);
        EXPECT_FALSE(GridColumn(screen, 0).contains(QStringLiteral("9201")));
        ModalDriver::Click(screen, QStringLiteral("B_Sair"));
    }
}

// Runs each test above once for every engine in the list and uses the engine's name in the test's
// name. GetParam gives the same value to the screenshots' file names.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterTest, SuiteEngines::Both(), SuiteEngines::Name);
