#pragma once

#include "platform/ui/app/UiTypes.h"

#include <QDialog>
#include <QKeyEvent>
#include <QList>
#include <memory>

class TPopupMenu;

// A window of the module. Creation runs in two steps: the constructors build the
// components, then AfterConstruction (run by Create) applies the form's translations and
// runs OnCreate through the guard, so a failure there goes to the exception handler and
// the form exists all the same. A derived form's handler runs its base's handler first.
//
// Destroy a form with Free() or Release(), or let its owner go: those run OnDestroy while
// the whole object still exists (a plain delete skips it).
class TForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    // Owned by `owner`, or by the application object when none is given.
    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // Constructs a form of class T and runs the second step of its creation.
    template <class T, class... Args> static T* Create(Args&&... args) {
        T* form = new T(std::forward<Args>(args)...);
        form->AfterConstruction();
        return form;
    }
    // The second step of creation; runs once (showing a form runs it if nobody did).
    void AfterConstruction();

    // Events; each runs through the guard.
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate; // every time the window becomes active
    TNotifyEvent OnDeactivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose; // action starts as caHide; caNone keeps the form open
    TNotifyEvent OnDestroy;
    // Seen before the focused control when KeyPreview is on.
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QSize ClientSize() const { return size(); }
    void SetClientSize(int width, int height);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    QColor Color() const;
    void SetColor(const QColor& color);
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    void Show();
    void Hide();
    // Shows the form modally; returns its modal result once it closes.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes a modal form once the handler that set it returns.
    void SetModalResult(int result) { modalResult_ = result; }
    // Asks the close query and the close handler, then does what the action says.
    void Close();
    // Destroys the form once pending events are handled.
    void Release();
    // Runs OnDestroy and destroys the form now.
    void Free();

    // Components in creation order.
    QList<QObject*> Components() const;
    QObject* FindComponent(const QString& name) const;

    // The focused control (kept while the window is inactive); setting null takes the
    // focus away from every control.
    QWidget* ActiveControl() const { return focusWidget(); }
    void SetActiveControl(QWidget* control);
    void DefocusControl();
    QWidget* SelectNext(QWidget* current, bool forward = true);

    // Key routing from the application object: popup-menu shortcuts of the focused control
    // and its parents (nearest first), then key preview. Returns the event to deliver to
    // the control, or null when the key was taken.
    QKeyEvent* PreviewKey(QWidget* target, QKeyEvent* e, std::unique_ptr<QKeyEvent>& changed);

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class TApplication;
    bool CloseQuery();
    TCloseAction DoClose();
    void CloseModal();
    void RunDestroy();
    void ApplyPosition();
    void ApplyWindowFlags();

    TPosition position_ = TPosition::poDesigned;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ =
        TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize;
    bool keyPreview_ = false;
    bool created_ = false;
    bool destroyRun_ = false;
    bool modal_ = false;
    bool freeAfterModal_ = false;
    int modalResult_ = mrNone;
};
