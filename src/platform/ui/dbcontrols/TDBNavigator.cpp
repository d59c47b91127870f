/*
 * Drives a dataset from a row of tool buttons and keeps each button's enabled state in step with
 * it. The constructor makes one button per entry of kButtons; a click runs BtnClick, which calls
 * the matching dataset method and then OnClick. In the other direction, the data link's
 * notifications lead to UpdateButtons, which works out the state afresh from the dataset.
 * Visibility is a separate matter: visible_ affects only the layout and the size hint, so a hidden
 * button still exists and still gets its enabled state.
 */
#include "TDBNavigator.h"

#include "platform/ui/app/Guard.h"
#include "platform/ui/dialogs/TMessageDialog.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

using Btn = TDBNavigator::TNavigateBtn;

// The navigator's pictures, drawn on a 16 x 16 grid so they stay crisp at any size.
class NavGlyph : public QIconEngine {
public:
    explicit NavGlyph(Btn button) : button_(button) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The largest centred square of the rect becomes the 16 x 16 grid. For a 25 x 25 rect at
        // the origin the centre is 12, so the shift is 12 + 0.5 - 12.5 = 0 and the scale is 25 /
        // 16.
        const qreal side = qMin(rect.width(), rect.height());
        p->translate(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2);
        p->scale(side / 16.0, side / 16.0);
        const QColor ink = mode == QIcon::Disabled ? QColor(170, 170, 170) : QColor(20, 20, 90);
        p->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(ink);
        // Both arguments are x positions and the tip lies at mid-height, so their order sets the
        // direction: (5, 11) points left, (11, 5) points right.
        auto triangle = [&](qreal tip, qreal base) {
            p->drawPolygon(QPolygonF({QPointF(tip, 8), QPointF(base, 4), QPointF(base, 12)}));
        };
        switch (button_) {
        case Btn::nbFirst:
            p->drawLine(QPointF(4, 4), QPointF(4, 12));
            triangle(5.5, 11.5);
            break;
        case Btn::nbPrior:
            triangle(5, 11);
            break;
        case Btn::nbNext:
            triangle(11, 5);
            break;
        case Btn::nbLast:
            p->drawLine(QPointF(12, 4), QPointF(12, 12));
            triangle(10.5, 4.5);
            break;
        case Btn::nbInsert:
            p->drawLine(QPointF(8, 3), QPointF(8, 13));
            p->drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case Btn::nbDelete:
            p->drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case Btn::nbEdit:
            // Outline only; the ink brush set above would fill the triangle.
            p->setBrush(Qt::NoBrush);
            p->drawPolygon(QPolygonF({QPointF(8, 4), QPointF(12, 12), QPointF(4, 12)}));
            break;
        case Btn::nbPost:
            p->setBrush(Qt::NoBrush);
            p->drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
            break;
        case Btn::nbCancel:
            p->drawLine(QPointF(4, 4), QPointF(12, 12));
            p->drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        }
        p->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap holds undefined pixels, so it must be cleared before the glyph is drawn
        // over it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    // QIcon clones its engine when a shared icon has to detach; the button kind is the only state
    // to carry over.
    QIconEngine* clone() const override { return new NavGlyph(button_); }

private:
    Btn button_;
};

struct ButtonInfo {
    Btn button;
    const char* hint;
};

// The order here is the order on screen, since buttons_ is filled from this table and
// LayoutButtons walks that list. Each TNavigateBtn value needs an entry, because UpdateButtons
// uses the result of Button() without a null test.
const ButtonInfo kButtons[] = {
    {Btn::nbFirst, "Primeiro registro"},   {Btn::nbPrior, "Registro anterior"},
    {Btn::nbNext, "Próximo registro"},     {Btn::nbLast, "Último registro"},
    {Btn::nbInsert, "Inserir registro"},   {Btn::nbDelete, "Excluir registro"},
    {Btn::nbEdit, "Editar registro"},      {Btn::nbPost, "Gravar alterações"},
    {Btn::nbCancel, "Cancelar alterações"}};

} // namespace

// 0x1ff is the nine flags from 0x1 to 0x100 together, so every button starts out visible.
TDBNavigator::TDBNavigator(QWidget* parent, const QString& name)
    : QWidget(parent), visible_(TButtonSet::fromInt(0x1ff)) {
    setObjectName(name);
    for (const ButtonInfo& info : kButtons) {
        auto* button = new QToolButton(this);
        button->setFocusPolicy(Qt::NoFocus);
        // The icon takes ownership of the engine.
        button->setIcon(QIcon(new NavGlyph(info.button)));
        button->setToolTip(QString::fromUtf8(info.hint));
        const Btn which = info.button;
        connect(button, &QToolButton::clicked, this,
                Guarded(this, [this, which] { BtnClick(which); }));
        buttons_.append({info.button, button});
    }
    resize(sizeHint());
    // Must follow the loop, as it looks up every button. Without an active dataset it disables
    // them all.
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

QToolButton* TDBNavigator::Button(TNavigateBtn button) const {
    for (const auto& [which, b] : buttons_)
        if (which == button) return b;
    return nullptr;
}

// The navigator keeps its own size, so the buttons left showing grow or shrink to fill the same
// width.
void TDBNavigator::SetVisibleButtons(TButtonSet buttons) {
    visible_ = buttons;
    LayoutButtons();
}

void TDBNavigator::SetFlat(bool on) {
    flat_ = on;
    for (const auto& entry : buttons_)
        entry.second->setAutoRaise(on);
}

// Each shown button asks for 25 pixels: all nine give 225 x 25, and an empty set still gives 25 x
// 25.
QSize TDBNavigator::sizeHint() const {
    int shown = 0;
    for (const auto& entry : buttons_)
        if (visible_.testFlag(entry.first)) ++shown;
    return {qMax(1, shown) * 25, 25};
}

void TDBNavigator::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayoutButtons();
}

// The shown buttons share the width, as the designer sized the navigator.
void TDBNavigator::LayoutButtons() {
    QList<QToolButton*> shown;
    for (const auto& [which, button] : buttons_) {
        button->setVisible(visible_.testFlag(which));
        if (visible_.testFlag(which)) shown.append(button);
    }
    // Also keeps the division below from dividing by zero.
    if (shown.isEmpty()) return;
    const int w = width() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        // The last button takes what the integer division leaves over. With nine buttons in 230
        // pixels, w is 25 and the last one runs from 200 to 230, 30 wide.
        const int right = i == shown.size() - 1 ? width() : (i + 1) * w;
        shown[i]->setGeometry(i * w, 0, right - i * w, height());
    }
}

void TDBNavigator::UpdateButtons() {
    TDataSet* ds = link_.DataSet();
    const bool active = ds && ds->Active();
    const bool editing = link_.Editing();
    // Zero fetched rows mean an empty dataset only once fetching is complete. While editing it
    // does not count as empty, so a row being inserted into an empty dataset can be deleted.
    const bool empty = !active || (!editing && ds->FetchedCount() == 0 && ds->AllFetched());
    const bool atFirst = !active || ds->CurrentPosition() <= 0;
    // The end is known only when all rows are fetched. At position 49 of 50 fetched rows, Next and
    // Last stay enabled as long as more rows may come.
    const bool atLast =
        !active || (ds->AllFetched() && ds->CurrentPosition() >= ds->FetchedCount() - 1);
    auto enable = [&](Btn b, bool on) { Button(b)->setEnabled(on); };
    enable(Btn::nbFirst, active && !atFirst);
    enable(Btn::nbPrior, active && !atFirst);
    enable(Btn::nbNext, active && !atLast);
    enable(Btn::nbLast, active && !atLast);
    enable(Btn::nbInsert, active);
    enable(Btn::nbDelete, active && !empty);
    enable(Btn::nbEdit, active && !editing && !empty);
    enable(Btn::nbPost, active && editing);
    enable(Btn::nbCancel, active && editing);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    TDataSet* ds = link_.DataSet();
    // OnClick does not run either in this case, nor when the dataset call below throws.
    if (!ds || !ds->Active()) return;
    switch (button) {
    case Btn::nbFirst:
        ds->First();
        break;
    case Btn::nbPrior:
        ds->Prior();
        break;
    case Btn::nbNext:
        ds->Next();
        break;
    case Btn::nbLast:
        ds->Last();
        break;
    case Btn::nbInsert:
        ds->Insert();
        break;
    case Btn::nbDelete:
        // Answering anything but Yes skips the delete, yet OnClick still runs afterwards.
        if (!confirmDelete_ ||
            MessageDlg(QStringLiteral("Excluir o registro?"), TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes)
            ds->Delete();
        break;
    case Btn::nbEdit:
        ds->Edit();
        break;
    case Btn::nbPost:
        ds->Post();
        break;
    case Btn::nbCancel:
        ds->Cancel();
        break;
    }
    // Calls a copy, so a handler that replaces or clears OnClick does not destroy itself while
    // running.
    if (TNavClickEvent handler = OnClick) handler(this, button);
}
