/*
 * Tests a grid that repeats one panel per row while only a single set of controls exists. The live
 * panel sits on the current row, and the other rows are painted with their own values. The fixture
 * opens five numbered rows under a grid of three panels, so moving to the last row has to scroll.
 * The tests drive it from both sides, through the dataset and through mouse and keys, and check
 * that the two agree.
 */
#include "DataUiTest.h"
#include "platform/db/TField.h"
#include "platform/ui/dbcontrols/TDBCtrlGrid.h"
#include "platform/ui/dbcontrols/TDBEdit.h"
#include "platform/ui/dbcontrols/TDBText.h"
#include "platform/ui/forms/TForm.h"

#include <QApplication>
#include <QTest>

namespace {

// The filter builder's layout: a repeating-panel grid with bound controls on its panel.
class CriteriaForm : public TForm {
public:
    explicit CriteriaForm(TDataSource* source) {
        setObjectName(QStringLiteral("F_Criteria"));
        // Three panels of 32 make 96, plus 5 above and 5 below the grid: 106 in all.
        resize(320, 3 * 32 + 10);
        DBCtrlGrid1 = new TDBCtrlGrid(this, QStringLiteral("DBCtrlGrid1"));
        DBCtrlGrid1->setGeometry(5, 5, 300, 3 * 32);
        DBCtrlGrid1->SetRowCount(3);
        DBCtrlGrid1->SetDataSource(source);
        Number = new TDBText(DBCtrlGrid1->Panel(), QStringLiteral("DBText1"));
        Number->setGeometry(4, 4, 40, 22);
        Label = new TDBEdit(DBCtrlGrid1->Panel(), QStringLiteral("DBEdit1"));
        Label->setGeometry(50, 4, 150, 22);
        // The field name is set as a Qt property, which works through QWidget for both control
        // types; SetDataSource needs the concrete types and follows separately.
        for (auto [control, field] :
             {std::pair<QWidget*, const char*>{Number, "N"}, {Label, "LABEL"}}) {
            control->setProperty("DataField", QString::fromLatin1(field));
        }
        Number->SetDataSource(source);
        Label->SetDataSource(source);
    }
    TDBCtrlGrid* DBCtrlGrid1;
    TDBText* Number;
    TDBEdit* Label;
};

} // namespace

class DBCtrlGridTest : public DataUiTest {
protected:
    void SetUp() override {
        // The base goes first because it provides query_ and source_. The query is open before the
        // form is made, so the controls bind to a dataset that already has a current row.
        DataUiTest::SetUp();
        AddNumbers(5);
        query_->SQL().SetText(QStringLiteral("SELECT N, LABEL FROM NUMBERS ORDER BY N"));
        query_->Open();
        form_ = TForm::Create<CriteriaForm>(source_.get());
        grid_ = form_->DBCtrlGrid1;
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    }
    // Cuts one panel out of a picture of the grid. The sizes are scaled because a grab may have
    // more pixels than the widget has units: a panel of 32 in a grid of 96, grabbed 192 high,
    // gives h = 64, and slot 1 is taken from y = 66 for 60 pixels. The two pixels left off at each
    // end keep the panel edges out of the comparison.
    QImage Slot(const QImage& image, int slot) const {
        const int h = grid_->PanelHeight() * image.height() / grid_->height();
        return image.copy(0, slot * h + 2, grid_->PanelWidth() * image.width() / grid_->width(),
                          h - 4);
    }

    CriteriaForm* form_ = nullptr;
    TDBCtrlGrid* grid_ = nullptr;
};

TEST_F(DBCtrlGridTest, OnePanelPerRowWithTheCurrentRowsControlsLive) {
    EXPECT_EQ(grid_->TopRow(), 0);
    EXPECT_EQ(grid_->PanelIndex(), 0);
    EXPECT_EQ(form_->Label->Text(), QStringLiteral("row 1"));

    // More rows than panels: the panels follow the current row.
    query_->Last();
    // The last of five rows has index 4; with three panels the top row is 2, and the current one
    // is in panel 4 - 2 = 2.
    EXPECT_EQ(grid_->TopRow(), 2);
    EXPECT_EQ(grid_->PanelIndex(), 2);
    EXPECT_EQ(grid_->Panel()->y(), 2 * grid_->PanelHeight() + 1);
    EXPECT_EQ(form_->Number->text(), QStringLiteral("5"));

    // A click on another panel makes its row current and focuses the control clicked.
    QTest::mouseClick(grid_, Qt::LeftButton, {}, QPoint(60, 10));
    // The point (60, 10) lies in the top panel, over the edit that starts at x = 50. The top row
    // has index 2, which is record 3, as RecNo counts from one.
    EXPECT_EQ(query_->RecNo(), 3);
    EXPECT_EQ(grid_->PanelIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form_->Label);
    QTest::keyClick(form_->Label, Qt::Key_Down); // keys the edit leaves move the row
    EXPECT_EQ(query_->RecNo(), 4);
}

TEST_F(DBCtrlGridTest, OtherRowsAreDrawnWithTheirOwnValuesAndTheEditInProgressSurvives) {
    form_->Label->setFocus();
    // Selects the old text so that the typing replaces it.
    QTest::keyClick(form_->Label, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form_->Label, QStringLiteral("typed"));
    ASSERT_TRUE(form_->Label->Modified());

    const QImage image = grid_->grab().toImage();
    EXPECT_NE(Slot(image, 1), Slot(image, 2)); // rows 2 and 3 differ
    // Painting the other rows must not move the dataset's current row, since a move writes the
    // edit, as the step below shows.
    EXPECT_EQ(form_->Label->Text(), QStringLiteral("typed"));
    EXPECT_TRUE(form_->Label->Modified());
    EXPECT_EQ(query_->State(), TDataSetState::dsEdit);

    // Moving on writes it, as leaving the box would.
    QTest::keyClick(form_->Label, Qt::Key_Down);
    EXPECT_EQ(query_->RecNo(), 2);
    // RowValue counts from zero, so (0, 1) is LABEL in the first row, the one just left.
    EXPECT_EQ(query_->RowValue(0, 1).toString(), QStringLiteral("typed"));

    // A new row comes in where the current one is; with no rows the panel goes.
    query_->Insert();
    // Record 2 was current, in panel 1, and the new row takes that place with an empty box.
    EXPECT_EQ(grid_->PanelIndex(), 1);
    EXPECT_EQ(form_->Label->Text(), QString());
    query_->Cancel();
    query_->Close();
    EXPECT_FALSE(grid_->Panel()->isVisible());
    EXPECT_EQ(grid_->PanelIndex(), -1);
}
