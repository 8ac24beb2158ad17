#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb_keysyms.h>

#include "platform/qt/OwnWindows.h"
#include "platform/qt/QtForms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/Twips.h"
#include "platform/qt/VirtualKeys.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

int ShiftFlags(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? kShiftMask : 0) | (m & Qt::ControlModifier ? kCtrlMask : 0) |
         (m & Qt::AltModifier ? kAltMask : 0);
}

int ButtonFlags(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
         (b & Qt::MiddleButton ? 4 : 0);
}

struct KeySymbolsDeleter {
  void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

// The key's code as the logic knows it, from the unshifted keysym so that Shift+1 is
// still '1'. Without X (offscreen) Qt's own key code stands in.
int VirtualKey(const QKeyEvent& e) {
  if (xcb_connection_t* c = x11::Connection(); c && e.nativeScanCode() != 0) {
    // Allocated per key press: it then always follows the current keyboard mapping.
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> syms(xcb_key_symbols_alloc(c));
    if (syms) {
      const auto code = static_cast<xcb_keycode_t>(e.nativeScanCode());
      return VirtualKeyFromKeysym(xcb_key_symbols_get_keysym(syms.get(), code, 0));
    }
  }
  const int k = e.key();
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
  if (k == Qt::Key_Escape) return 0x1b;
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return 0x0d;
  return 0;
}

}  // namespace

// The top-level window of a form: turns Qt's events into the form's events.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(FormEvents& events) : events_(&events) {
    setMouseTracking(true);  // moves without a button held are events too
  }

  // The form is gone for the logic: no more events reach it.
  void Detach() { events_ = nullptr; }

  // Runs a handler unless the form has been unloaded. The handler may unload it.
  template <class F>
  void Fire(F&& handler) {
    if (events_) handler(*events_);
  }

  // Reports a control's focus loss once the focus change is complete, so a message box
  // or a SetFocus from the handler does not run inside Qt's own focus switch.
  void FireLostFocus(const QString& id) {
    QMetaObject::invokeMethod(
        this, [this, id] { Fire([&](FormEvents& e) { e.Control_LostFocus(id.toStdString()); }); },
        Qt::QueuedConnection);
  }

  QPushButton* defaultButton = nullptr;  // pressed by Enter
  QPushButton* cancelButton = nullptr;   // pressed by Esc

  void setVisible(bool visible) override {
    if (!visible && isVisible()) own::AnnounceHide(*this);
    QWidget::setVisible(visible);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      // Focus leaving with the window (a message box, another program) or into a combo
      // box's open list is no focus loss of the control.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          !QApplication::activePopupWidget())
        FireLostFocus(watched->objectName());
    }
    return QWidget::eventFilter(watched, event);
  }

  void closeEvent(QCloseEvent* event) override {
    // The window never closes by itself: the logic decides, and drops the form if it goes.
    event->ignore();
    Fire([](FormEvents& e) { e.Form_CloseRequest(); });
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    QPushButton* button = nullptr;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier)
      button = defaultButton;
    else if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
      button = cancelButton;
    if (button && button->isVisible() && button->isEnabled()) {
      button->click();
      return;
    }
    // As on a form without key preview: keys reach the form only when none of its
    // controls has the focus.
    if (QWidget* focus = focusWidget(); focus && focus != this) {
      event->ignore();
      return;
    }
    const int vk = VirtualKey(*event);
    const int shift = ShiftFlags(event->modifiers());
    Fire([&](FormEvents& e) { e.Form_KeyDown(vk, shift); });
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const int button = ButtonFlags(event->buttons());
    const int shift = ShiftFlags(event->modifiers());
    // Whole twips per pixel, as the screen reports them, so x / TwipsPerPixelX is exact.
    const double x = event->position().x() * twips::PerPixelX();
    const double y = event->position().y() * twips::PerPixelY();
    Fire([&](FormEvents& e) { e.Form_MouseMove(button, shift, x, y); });
  }

  void mouseDoubleClickEvent(QMouseEvent*) override {
    Fire([](FormEvents& e) { e.Form_DblClick(); });
  }

 private:
  FormEvents* events_;
};

void DeleteLater::operator()(QObject* object) const {
  if (auto* w = qobject_cast<QWidget*>(object)) w->hide();
  object->deleteLater();
}

QtForm::QtForm(const FormLayout& layout, FormEvents& events)
    : name_(layout.name), widget_(new FormWidget(events)) {
  FormWidget& w = *widget_;
  w.setObjectName(ToQ(layout.name));
  w.setWindowTitle(ToQ(layout.caption));
  if (layout.borderless) {
    // The lock window: above every other window and out of the window manager's hands,
    // set before the native window exists since override-redirect is read at creation.
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                     Qt::WindowStaysOnTopHint);
    own::MarkCover(w);
  }
  w.resize(twips::ToPixelsX(layout.width), twips::ToPixelsY(layout.height));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    w.move(screen->availableGeometry().center() - w.rect().center());

  QWidget* previous = nullptr;
  for (const ControlLayout& c : layout.controls) {
    AddControl(c);
    QWidget* control = controls_.at(c.Id());
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  w.winId();  // the window exists from the load on, so it has a handle
}

QtForm::~QtForm() {
  // The logic may drop the form from inside one of its own event handlers.
  widget_->Detach();
}

void QtForm::AddControl(const ControlLayout& c) {
  FormWidget& w = *widget_;
  const QString id = ToQ(c.Id());
  const QString text = ToQ(c.text);
  QWidget* control = nullptr;
  auto click = [&w, id] { w.Fire([&](FormEvents& e) { e.Control_Click(id.toStdString()); }); };

  switch (c.kind) {
    case ControlKind::Label:
    case ControlKind::PictureBox: {
      auto* label = new QLabel(&w);
      label->setTextFormat(Qt::PlainText);
      label->setText(text);
      control = label;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(text, &w);
      button->setAutoDefault(true);  // Enter presses the button that has the focus
      if (c.isDefault) {
        button->setDefault(true);
        w.defaultButton = button;
      }
      if (c.isCancel) w.cancelButton = button;
      QObject::connect(button, &QPushButton::clicked, &w, click);
      control = button;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(text, &w);
      // clicked, not toggled: a value set by the logic is no click of the user.
      QObject::connect(box, &QCheckBox::clicked, &w, click);
      control = box;
      break;
    }
    case ControlKind::TextBox: {
      auto* edit = new QLineEdit(text, &w);
      if (c.password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
      }
      if (c.maxLength > 0) edit->setMaxLength(c.maxLength);
      control = edit;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(&w);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);  // typed texts do not join the list
      combo->setCompleter(nullptr);                 // and are not completed while typed
      for (const std::string& entry : c.list) combo->addItem(ToQ(entry));
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
      combo->setEditText(text);
      // Qt picks a list entry that matches the typed text when editing ends; that is no
      // selection by the user, so only picks from the list and arrow keys report one.
      QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
      QObject::connect(combo, &QComboBox::activated, &w, [&w, id] {
        w.Fire([&](FormEvents& e) { e.Control_Select(id.toStdString()); });
      });
      control = combo;
      break;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(&w);
      for (const std::string& entry : c.list) list->addItem(ToQ(entry));
      control = list;
      break;
    }
  }

  control->setObjectName(id);
  control->setGeometry(twips::ToPixelsX(c.left), twips::ToPixelsY(c.top), twips::ToPixelsX(c.width),
                       twips::ToPixelsY(c.height));
  if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(&w);
  controls_.emplace(c.Id(), control);
}

QWidget* QtForm::Widget() const {
  return widget_.get();
}

QWidget* QtForm::Control(std::string_view id) const {
  auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  qWarning("varnok: form %s has no control %.*s", name_.c_str(), static_cast<int>(id.size()),
           id.data());
  return nullptr;
}

WindowHandle QtForm::Handle() const {
  return static_cast<WindowHandle>(widget_->winId());
}

void QtForm::Show() {
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void QtForm::Hide() {
  widget_->hide();
}

bool QtForm::Visible() const {
  return widget_->isVisible();
}

void QtForm::Move(int left, int top, int width, int height) {
  widget_->move(twips::ToPixelsX(left), twips::ToPixelsY(top));
  widget_->resize(twips::ToPixelsX(width), twips::ToPixelsY(height));
}

std::string QtForm::Text(std::string_view id) const {
  QWidget* c = Control(id);
  QString text;
  if (auto* label = qobject_cast<QLabel*>(c))
    text = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(c))
    text = button->text();
  else if (auto* edit = qobject_cast<QLineEdit*>(c))
    text = edit->text();
  else if (auto* combo = qobject_cast<QComboBox*>(c))
    text = combo->currentText();
  else if (auto* list = qobject_cast<QListWidget*>(c))
    text = list->currentItem() ? list->currentItem()->text() : QString();
  return text.toStdString();
}

void QtForm::SetText(std::string_view id, std::string_view value) {
  QWidget* c = Control(id);
  const QString text = ToQ(value);
  if (auto* label = qobject_cast<QLabel*>(c)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
    // The matching entry becomes current, as a text set from code selects it; the text
    // itself stays exactly as given.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setEditText(text);
  }
}

int QtForm::Value(std::string_view id) const {
  auto* box = qobject_cast<QCheckBox*>(Control(id));
  return box && box->isChecked() ? 1 : 0;
}

void QtForm::SetValue(std::string_view id, int value) {
  if (auto* box = qobject_cast<QCheckBox*>(Control(id))) box->setChecked(value != 0);
}

void QtForm::SetFocus(std::string_view id) {
  if (QWidget* c = Control(id)) c->setFocus(Qt::OtherFocusReason);
}

}  // namespace varnok::platform
