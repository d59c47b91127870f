/*
 * Builds a sample window around the shared toolbar frame and checks how it is laid out and
 * painted, then checks the glyph drawings by themselves. The sample form's constructor puts all
 * the controls in place; the first test shows the form, looks buttons up by object name and
 * compares their geometry in logical units. It then grabs the window as an image and counts pixels
 * by colour inside chosen rectangles, which are first scaled by the pixel ratio because the grab
 * is in device pixels. The second test needs no window and compares rendered glyph images with
 * each other.
 */
#include "../../support/Screenshot.h"
#include "../../support/UiTest.h"
#include "platform/ui/controls/Glyphs.h"
#include "platform/ui/controls/TBevel.h"
#include "platform/ui/controls/TLabel.h"
#include "platform/ui/controls/TPanel.h"
#include "platform/ui/controls/TSpeedButton.h"
#include "platform/ui/controls/TToolBar.h"
#include "platform/ui/controls/TToolButton.h"
#include "platform/ui/forms/TForm.h"
#include "platform/ui/forms/ToolbarFrame.h"

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <iostream>

namespace {

// A browse window's top: the toolbar frame with the usual buttons, one of them disabled
// and one hidden, over a white client area.
class SampleForm : public TForm {
public:
    SampleForm() {
        setObjectName(QStringLiteral("F_Sample"));
        SetCaption(QStringLiteral("Histórico"));
        // The width of 619 comes back in the expected widths of the frame's four parts, so the two
        // change together.
        SetClientSize(619, 323);
        frame = CreateToolbarFrame(this);
        TToolBar* bar = frame.ToolBar;
        // These 5 units put the first button at x = 5.
        new TToolButton(bar, QStringLiteral("Template_Separator1"),
                        TToolButton::TStyle::tbsSeparator, 5);
        Add(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), TGlyphKind::New);
        Add(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), TGlyphKind::Edit);
        Add(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), TGlyphKind::Delete)
            ->SetEnabled(false);
        new TToolButton(bar, QStringLiteral("Template_Separator2"),
                        TToolButton::TStyle::tbsDivider);
        Add(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), TGlyphKind::Find);
        // Hidden and placed before "B_Filtro" on purpose: the x of that button shows whether a
        // hidden one takes up room.
        Add(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"), TGlyphKind::Search)
            ->SetVisible(false);
        Add(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), TGlyphKind::Filter);
        Add(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), TGlyphKind::Print);
        new TToolButton(bar, QStringLiteral("Template_Separator3"),
                        TToolButton::TStyle::tbsDivider);
        Add(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), TGlyphKind::Exit);
        auto* client = new TPanel(this, QStringLiteral("Panel_Client"));
        client->SetColor(Qt::white);
        client->SetBevelOuter(TPanel::TBevel::bvLowered);
        client->SetAlign(TAlign::alClient);
        new TLabel(client, QStringLiteral("Label1"), QStringLiteral("Código"));
    }
    // Creates the button on the tool bar, so the frame must be assigned first; the order of the
    // calls is the order from left to right. The button is returned for further settings.
    TSpeedButton* Add(const QString& name, const QString& caption, TGlyphKind glyph) {
        auto* button = new TSpeedButton(frame.ToolBar, name, caption);
        button->SetGlyph(glyph);
        return button;
    }
    TToolbarFrame frame;
};

// Accepts dark blues only: (0, 0, 128) passes, while a grey such as (128, 128, 128) fails on its
// red.
bool IsNavy(QRgb c) {
    return qBlue(c) > 90 && qRed(c) < 60 && qGreen(c) < 60;
}
bool IsWhite(QRgb c) {
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// Both bounds are included because QRect's bottom() and right() name the last row and column: a
// height of 5 from y = 0 gives rows 0 to 4. The area must lie inside the image.
int Count(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class ToolbarLookTest : public UiTest {};

TEST_F(ToolbarLookTest, SampleFormWithTheToolbarFrame) {
    auto* form = TForm::Create<SampleForm>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The heights overlap by one: the bar covers rows 5 to 34 and the bevel rows 34 to 36, which
    // ends the panel at 37.
    EXPECT_EQ(form->frame.Panel->geometry(), QRect(0, 0, 619, 37));
    EXPECT_EQ(form->frame.TopStrip->geometry(), QRect(0, 0, 619, 5));
    EXPECT_EQ(form->frame.ToolBar->geometry(), QRect(0, 5, 619, 30));
    EXPECT_EQ(form->frame.Bevel->geometry(), QRect(0, 34, 619, 3));

    auto* novo = form->findChild<TSpeedButton*>(QStringLiteral("B_Novo"));
    auto* exclui = form->findChild<TSpeedButton*>(QStringLiteral("B_Exclui"));
    auto* filtro = form->findChild<TSpeedButton*>(QStringLiteral("B_Filtro"));
    EXPECT_EQ(novo->geometry(), QRect(5, 0, 65, 26));
    // Separator 5, three buttons of 65, divider 8 and "B_Localiza" 65 make 273.
    EXPECT_EQ(filtro->x(), 5 + 3 * 65 + 8 + 65); // the hidden button leaves no gap

    const QString path = SaveScreenshot(form, QStringLiteral("toolbar_frame"));
    ASSERT_FALSE(path.isEmpty());
    std::cout << "screenshot: " << path.toStdString() << std::endl;
    const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = form->devicePixelRatioF();
    auto px = [ratio](const QRect& r) { return QRect((r.topLeft() * ratio), r.size() * ratio); };
    // White strip and tool bar; the etched line under them.
    EXPECT_EQ(Count(image, px(QRect(0, 0, 619, 5)), IsWhite), int(619 * 5 * ratio * ratio));
    EXPECT_EQ(Count(image, px(QRect(600, 6, 18, 26)), IsWhite), int(18 * 26 * ratio * ratio));
    EXPECT_LT(qGray(image.pixel(px(QRect(300, 35, 1, 1)).topLeft())), 200);

    const QPoint at = novo->mapTo(form, QPoint());
    // The middle 25 columns of the button's 65 and the upper half of its 26 rows.
    const QRect glyph(at.x() + 20, at.y(), 25, 13);
    const QRect caption(at.x(), at.y() + 13, 65, 13);
    EXPECT_GT(Count(image, px(glyph), [](QRgb c) { return !IsWhite(c); }), 20); // glyph on top
    EXPECT_GT(Count(image, px(caption), IsNavy), 15);                           // navy caption
    EXPECT_EQ(Count(image, px(QRect(at.x(), at.y(), 65, 12)), IsNavy), 0);      // nothing above
    const QPoint off = exclui->mapTo(form, QPoint());
    EXPECT_EQ(Count(image, px(QRect(off.x(), off.y(), 65, 26)), IsNavy), 0); // greyed when disabled
}

TEST_F(ToolbarLookTest, GlyphsAreDistinctAndCrispAtHighPixelRatios) {
    const TGlyphKind kinds[] = {
        TGlyphKind::New,        TGlyphKind::Edit,         TGlyphKind::Delete, TGlyphKind::Find,
        TGlyphKind::Filter,     TGlyphKind::Print,        TGlyphKind::Exit,   TGlyphKind::Save,
        TGlyphKind::Ok,         TGlyphKind::Cancel,       TGlyphKind::Search, TGlyphKind::SelectAll,
        TGlyphKind::SelectNone, TGlyphKind::SelectInvert,
    };
    QList<QImage> seen;
    for (TGlyphKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const QPixmap sharp = GlyphIcon(kind).pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32)); // drawn at the device's resolution
        const QImage image = sharp.toImage();
        EXPECT_FALSE(seen.contains(image));
        seen << image;
        const QImage greyed = GlyphIcon(kind).pixmap(QSize(16, 16), 2.0, QIcon::Disabled).toImage();
        EXPECT_NE(greyed, image);
        for (int y = 0; y < greyed.height(); ++y)
            for (int x = 0; x < greyed.width(); ++x) {
                const QRgb c = greyed.pixel(x, y);
                // Half-transparent edge pixels are left out; on opaque ones a difference of 2
                // between red and blue is tolerated as rounding.
                if (qAlpha(c) == 255) {
                    EXPECT_LE(qAbs(qRed(c) - qBlue(c)), 2); // grey only
                }
            }
    }
}
