/*
 * Runs a form through construction, showing, closing and destruction, calling its event handlers
 * through Guard. The first show runs AfterConstruction if nobody has yet. Closing a modeless form
 * asks CloseQuery and DoClose at once; for a modal form Close and done only set modalResult_, and
 * the loop in ShowModal asks the same questions and may go on waiting. RunDestroy calls OnDestroy
 * once, whether Free, a deferred delete or the owner's destructor gets there first.
 */
#include "TForm.h"

#include "platform/ui/app/Guard.h"
#include "platform/ui/app/UiErrors.h"
#include "platform/ui/controls/KeyEvents.h"
#include "platform/ui/controls/TPopupMenu.h"
#include "platform/ui/dialogs/TTranslation.h"
#include "platform/ui/forms/Components.h"
#include "platform/ui/forms/Focus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>

TForm::TForm(QWidget* owner) : QDialog(owner ? owner : Application()) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(false);
    ApplyWindowFlags();
}

TForm::~TForm() {
    // Forms this one owns are still whole here; the owner's part is not.
    for (TForm* child : findChildren<TForm*>(Qt::FindDirectChildrenOnly))
        child->RunDestroy();
}

void TForm::AfterConstruction() {
    if (created_) return;
    // Set before the handler runs, so showing the form inside OnCreate does not start this again.
    created_ = true;
    // Translated first, so OnCreate sees the final texts and what it writes itself is not
    // overwritten.
    for (TTranslation* translation : findChildren<TTranslation*>())
        translation->Apply();
    Guard(this, [this] {
        // The local copy keeps the handler alive even if it assigns OnCreate anew while running;
        // the other events do the same.
        if (TNotifyEvent handler = OnCreate) handler(this);
    });
}

void TForm::SetClientSize(int width, int height) {
    if (borderStyle_ == TBorderStyle::bsSizeable || borderStyle_ == TBorderStyle::bsNone)
        resize(width, height);
    else
        setFixedSize(width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Dialog;
    if (borderStyle_ == TBorderStyle::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_ & TBorderIcon::biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & TBorderIcon::biMinimize) flags |= Qt::WindowMinimizeButtonHint;
        if (borderStyle_ == TBorderStyle::bsSizeable && (borderIcons_ & TBorderIcon::biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags hides a visible window, so it is called only for a real change and the form
    // is then shown again.
    if (flags != windowFlags()) {
        const bool shown = isVisible();
        setWindowFlags(flags);
        if (shown) show();
    }
    // These styles freeze the size the form has now; the other branch lifts limits left by an
    // earlier fixed style.
    if (borderStyle_ == TBorderStyle::bsSingle || borderStyle_ == TBorderStyle::bsDialog) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QColor TForm::Color() const {
    return palette().color(QPalette::Window);
}

void TForm::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

TPopupMenu* TForm::PopupMenu() const {
    return TPopupMenu::Of(const_cast<TForm*>(this));
}

void TForm::SetPopupMenu(TPopupMenu* menu) {
    TPopupMenu::Attach(this, menu);
}

void TForm::ApplyPosition() {
    if (position_ != TPosition::poScreenCenter) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    // The form opens on the screen of the active window, or on the primary one when the
    // application has none.
    if (QWidget* active = QApplication::activeWindow()) screen = active->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // In an area of 1920 x 1040 at 0,0 a form of 400 x 300 goes to 760,370.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void TForm::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Comes before the positioning because OnCreate may still change the size or the position
        // setting.
        if (!created_) AfterConstruction();
        ApplyPosition();
    }
    QDialog::setVisible(visible);
}

void TForm::Show() {
    if (isVisible()) { // brought to the front
        raise();
        activateWindow();
    }
    show();
}

void TForm::Hide() {
    hide();
}

int TForm::ShowModal() {
    // modal_ is tested too, since a form hidden by a handler may still be inside its loop.
    if (isVisible() || modal_)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    // Handlers run by Show and by the loop may delete the form; no member may be touched
    // afterwards unless self is still set.
    QPointer<TForm> self(this);
    QPointer<QWidget> previous = QApplication::activeWindow();
    modal_ = true;
    freeAfterModal_ = false;
    setWindowModality(Qt::ApplicationModal);
    Show();
    // The show handler may have set a result; the loop starts afresh.
    if (self) modalResult_ = mrNone;
    QEventLoop loop;
    while (self && isVisible()) {
        // If the handlers refuse, CloseModal puts mrNone back and the loop waits for the next
        // result; otherwise the result stands and the loop ends.
        if (modalResult_ != mrNone) {
            CloseModal();
            if (!self || modalResult_ != mrNone) break;
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!self) return mrCancel;
    const int result = modalResult_;
    hide();
    setWindowModality(Qt::NonModal);
    modal_ = false;
    if (previous && previous->isVisible()) previous->activateWindow();
    // Release only schedules the deletion, so the caller can still read the form's fields right
    // after ShowModal returns.
    if (freeAfterModal_) Release();
    return result;
}

bool TForm::CloseQuery() {
    bool canClose = true;
    // When Guard reports false the form stays open, whatever the handler had put in canClose.
    if (!Guard(this, [&] {
            if (TCloseQueryEvent handler = OnCloseQuery) handler(this, canClose);
        }))
        return false;
    return canClose;
}

TCloseAction TForm::DoClose() {
    TCloseAction action = TCloseAction::caHide;
    if (!Guard(this, [&] {
            if (TCloseEvent handler = OnClose) handler(this, action);
        }))
        return TCloseAction::caNone;
    return action;
}

void TForm::CloseModal() {
    // OnClose is asked only after CloseQuery agrees. caNone cancels the result, caFree is
    // remembered for the end of ShowModal, and other actions simply let the loop finish.
    const TCloseAction action = CloseQuery() ? DoClose() : TCloseAction::caNone;
    if (action == TCloseAction::caNone) modalResult_ = mrNone;
    if (action == TCloseAction::caFree) freeAfterModal_ = true;
}

void TForm::Close() {
    // The form is not hidden here: ShowModal's loop sees mrCancel, asks the handlers and may
    // withdraw it.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    switch (DoClose()) {
    case TCloseAction::caNone:
        break;
    case TCloseAction::caHide:
        hide();
        break;
    case TCloseAction::caMinimize:
        showMinimized();
        break;
    case TCloseAction::caFree:
        hide();
        Release();
        break;
    }
}

void TForm::done(int result) {
    // Qt's own codes are translated, so accept() gives mrOk and reject() gives mrCancel, while a
    // value such as mrYes passes unchanged.
    if (modal_)
        modalResult_ = result == QDialog::Accepted   ? mrOk
                       : result == QDialog::Rejected ? mrCancel
                                                     : result;
    else
        hide();
}

void TForm::Release() {
    deleteLater();
}

void TForm::Free() {
    // Must come before delete: by the time ~TForm runs, the derived form's members are already
    // gone.
    RunDestroy();
    delete this;
}

void TForm::RunDestroy() {
    if (destroyRun_) return;
    // Set before the call, so a handler that leads back here does not run OnDestroy twice.
    destroyRun_ = true;
    Guard(this, [this] {
        if (TNotifyEvent handler = OnDestroy) handler(this);
    });
}

QList<QObject*> TForm::Components() const {
    return ComponentsOf(this);
}

QObject* TForm::FindComponent(const QString& name) const {
    // Case is ignored here, unlike in TTranslation::Find; the first match in creation order wins.
    for (QObject* component : Components())
        if (component->objectName().compare(name, Qt::CaseInsensitive) == 0) return component;
    return nullptr;
}

void TForm::SetActiveControl(QWidget* control) {
    // Null takes the focus away, while a control that cannot take it is ignored and the focus
    // stays where it was.
    if (!control)
        ::DefocusControl(this);
    else if (CanFocus(control))
        control->setFocus(Qt::OtherFocusReason);
}

void TForm::DefocusControl() {
    ::DefocusControl(this);
}

QWidget* TForm::SelectNext(QWidget* current, bool forward) {
    return ::SelectNext(current ? current : this, forward);
}

QKeyEvent* TForm::PreviewKey(QWidget* target, QKeyEvent* e, std::unique_ptr<QKeyEvent>& changed) {
    // Menus are tried from the target outwards to the form, so the innermost one with a matching
    // shortcut wins. The null result tells the caller that the key is used up.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (TPopupMenu* menu = TPopupMenu::Of(w); menu && menu->DispatchShortCut(e)) return nullptr;
        if (w == this) break;
    }
    // The form's own key handlers see keys before a control only with key preview on; a
    // key meant for the form itself always reaches them.
    if (!keyPreview_ && target != this) return e;
    return RunKeyHandlers(this, e, OnKeyDown, OnKeyPress, changed);
}

bool TForm::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::WindowActivate:
        Guard(this, [this] {
            if (TNotifyEvent handler = OnActivate) handler(this);
        });
        break;
    case QEvent::WindowDeactivate:
        Guard(this, [this] {
            if (TNotifyEvent handler = OnDeactivate) handler(this);
        });
        break;
    case QEvent::DeferredDelete:
        // Must precede QDialog::event, which deletes the form on this event.
        RunDestroy();
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

void TForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, such as restoring a minimized window, and do
    // not count as showing the form.
    if (e->spontaneous()) return;
    Guard(this, [this] {
        if (TNotifyEvent handler = OnShow) handler(this);
    });
}

void TForm::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (e->spontaneous()) return;
    Guard(this, [this] {
        if (TNotifyEvent handler = OnHide) handler(this);
    });
}

void TForm::closeEvent(QCloseEvent* e) {
    // The window's close box: the form decides through its own close procedure.
    e->ignore();
    // The event stays ignored even when the form closes, because Close does the hiding itself.
    Close();
}

void TForm::keyPressEvent(QKeyEvent* e) {
    // No dialog defaults: Escape and Enter do what the form's menus and handlers say.
    QWidget::keyPressEvent(e);
}
