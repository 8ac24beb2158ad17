#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "platform/qt/FormWidget.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/PasswordText.h"
#include "platform/qt/ProgramIcon.h"
#include "platform/qt/QtForms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTheme.h"
#include "platform/qt/SurfaceImage.h"
#include "platform/qt/SurfaceWidget.h"
#include "platform/qt/Twips.h"

namespace varnok::platform {

void DeleteLater::operator()(QObject* object) const {
  if (auto* w = qobject_cast<QWidget*>(object)) w->hide();
  object->deleteLater();
}

namespace {

constexpr const char* kBackColor = "varnokBackColor";
constexpr const char* kGraphical = "varnokGraphical";
// Longer than any password a person types.
constexpr int kPasswordMaxLength = 256;

// A control's background as the logic set it: a button shows it only once graphical; a
// label or a check box fills its rectangle with it (until then it is transparent and the
// window's surface shows through); a box paints its inside with it.
void ApplyBackColor(QWidget& control) {
  const QVariant value = control.property(kBackColor);
  if (!value.isValid()) return;
  auto color = static_cast<uint32_t>(value.toUInt());
  QColor qcolor = ToQColor(color);
  if (color & kSystemColorFlag) {
    const std::optional<QColor> system = SystemColor(color);
    if (!system) return;
    qcolor = *system;
  }
  QPalette palette = control.palette();
  if (qobject_cast<QPushButton*>(&control)) {
    if (!control.property(kGraphical).toBool()) return;
    palette.setColor(QPalette::Button, qcolor);
  } else if (qobject_cast<QLabel*>(&control) || qobject_cast<QCheckBox*>(&control)) {
    palette.setColor(QPalette::Window, qcolor);
    control.setAutoFillBackground(true);
  } else {
    palette.setColor(QPalette::Base, qcolor);
  }
  control.setPalette(palette);
}

}  // namespace

QtForm::QtForm(const FormLayout& layout, FormEvents& events, WindowProcedures& procedures,
               KeySymbols& symbols, WindowHandle surfaceHandle)
    : name_(layout.name),
      procedures_(procedures),
      widget_(new FormWidget(events, procedures, symbols)) {
  FormWidget& w = *widget_;
  w.setObjectName(ToQ(layout.name));
  w.setWindowTitle(ToQ(layout.caption));
  own::MarkRole(w, layout.role);
  if (layout.role == WindowRole::LockCover) {
    // Above every other window and out of the window manager's hands, set before the
    // native window exists since override-redirect is read at creation.
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                     Qt::WindowStaysOnTopHint);
  } else if (layout.borderless || layout.drawnFrame) {
    // Still the window manager's (over the lock the stacking takes it out of its hands),
    // but the frame is the form's own.
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  }
  w.resize(twips::ToPixelsX(layout.width), twips::ToPixelsY(layout.height));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the screen as the logic centres it when restoring; other forms in the
    // part of the screen left free by the panels.
    const QRect area = layout.startsCentred ? screen->geometry() : screen->availableGeometry();
    w.move(area.center() - w.rect().center());
  }
  // Created before the controls, so it lies under all of them.
  if (layout.drawnFrame) {
    surface_ = new SurfaceWidget(w, layout.name, procedures_, surfaceHandle);
    w.SetSurface(surface_);
  }

  QWidget* previous = nullptr;
  for (const ControlLayout& c : layout.controls) {
    AddControl(c);
    QWidget* control = controls_.at(c.Id());
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  for (const MenuLayout& m : layout.menus) AddMenu(m);
  w.beforeShow = [this] { FinishAll(); };
  // The window exists from the load on, so it has a handle, and its procedure.
  handle_ = static_cast<WindowHandle>(w.winId());
  procedures_.AddForm(handle_, events);
  if (surface_) procedures_.AddSurface(surface_->Handle(), events);
}

QtForm::~QtForm() {
  // The logic may drop the form from inside one of its own event handlers.
  procedures_.RemoveWindow(handle_);
  if (surface_) procedures_.RemoveWindow(surface_->Handle());
  // A password box's text would go with the window unwiped.
  for (QLineEdit* edit : widget_->findChildren<QLineEdit*>())
    if (edit->echoMode() != QLineEdit::Normal) WipePasswordBox(*edit);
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
      if (c.kind == ControlKind::Label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(c.foreColor));
        label->setPalette(palette);
      }
      w.WatchPointer(*label);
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
      // Made when the form first shows or the box is first used otherwise: a text box lays
      // out its text as it is made, which needs the fonts. Until then a stand-in takes its
      // place in the Tab order, and the logic's text is kept here.
      auto* standIn = new QWidget(&w);
      standIn->setFocusPolicy(Qt::StrongFocus);  // a text box's, so it joins the Tab order
      pendingEdits_.push_back({standIn, c.password, c.maxLength, text});
      control = standIn;
      break;
    }
    case ControlKind::ComboBox: {
      // Its text field and list are made when the form first shows or the combo box is
      // first used otherwise: until then the logic's text is kept here.
      auto* combo = new QComboBox(&w);
      pendingCombos_.push_back({combo, c.list, text});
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
  if (c.picture == Picture::Logo) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setAlignment(Qt::AlignCenter);
      label->setPixmap(icons::LogoPixmap(label->size(), w.devicePixelRatioF()));
    }
  }
  if (c.mousePointer == MousePointer::Hand) control->setCursor(HandCursor());
  if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(&w);
  controls_.emplace(c.Id(), control);
}

QtForm::PendingEdit* QtForm::PendingText(const QWidget* control) const {
  for (PendingEdit& p : pendingEdits_)
    if (p.standIn == control) return &p;
  return nullptr;
}

QWidget* QtForm::FinishEdit(QWidget* control) const {
  PendingEdit* pending = PendingText(control);
  if (!pending) return control;
  const PendingEdit p = *pending;
  pendingEdits_.erase(pendingEdits_.begin() + (pending - pendingEdits_.data()));
  FormWidget& w = *widget_;
  auto* edit = new QLineEdit(p.text, &w);
  if (p.password) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
  }
  // Without a limit of the form's, a password box stops at kPasswordMaxLength: every key
  // typed lays its whole text out again, and a flood of keys would make that ever longer.
  if (p.maxLength > 0)
    edit->setMaxLength(p.maxLength);
  else if (p.password)
    edit->setMaxLength(kPasswordMaxLength);
  edit->setObjectName(p.standIn->objectName());
  edit->setGeometry(p.standIn->geometry());
  if (p.standIn->testAttribute(Qt::WA_SetCursor)) edit->setCursor(p.standIn->cursor());
  edit->installEventFilter(&w);
  // In the stand-in's place in the Tab order and among its siblings; the order stays when
  // the stand-in goes.
  QWidget::setTabOrder(p.standIn, edit);
  edit->stackUnder(p.standIn);
  controls_.find(p.standIn->objectName().toStdString())->second = edit;
  delete p.standIn;
  return edit;
}

void QtForm::FinishAll() const {
  while (!pendingCombos_.empty()) FinishCombo(pendingCombos_.front().combo);
  while (!pendingEdits_.empty()) FinishEdit(pendingEdits_.front().standIn);
}

QtForm::PendingCombo* QtForm::Pending(const QWidget* control) const {
  for (PendingCombo& p : pendingCombos_)
    if (p.combo == control) return &p;
  return nullptr;
}

void QtForm::FinishCombo(const QWidget* control) const {
  PendingCombo* pending = Pending(control);
  if (!pending) return;
  QComboBox* combo = pending->combo;
  FormWidget& w = *widget_;
  const QString id = combo->objectName();
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);  // typed texts do not join the list
  combo->setCompleter(nullptr);                 // and are not completed while typed
  for (const std::string& entry : pending->list) combo->addItem(ToQ(entry));
  SetComboText(*combo, pending->text);
  // Qt picks a list entry that matches the typed text when editing ends; that is no
  // selection by the user, so only picks from the list and arrow keys report one.
  QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
  QObject::connect(combo, &QComboBox::activated, &w, [&w, id] {
    w.Fire([&](FormEvents& e) { e.Control_Select(id.toStdString()); });
  });
  pendingCombos_.erase(pendingCombos_.begin() + (pending - pendingCombos_.data()));
}

void QtForm::SetComboText(QComboBox& combo, const QString& text) {
  // The matching entry becomes current, as a text set from code selects it; the text itself
  // stays exactly as given.
  combo.setCurrentIndex(combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  combo.setEditText(text);
}

void QtForm::AddMenu(const MenuLayout& m) {
  FormWidget& w = *widget_;
  auto* menu = new QMenu(&w);
  menu->setObjectName(ToQ(m.name));
  menu->setTitle(ToQ(m.caption));
  for (const MenuItemLayout& item : m.items) {
    if (item.caption == "-") {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(ToQ(item.caption));  // "&" marks the access key
    QObject::connect(action, &QAction::triggered, &w, [&w, name = item.name] {
      w.Fire([&](FormEvents& e) { e.Menu_Click(name); });
    });
  }
  menus_.emplace(m.name, menu);
}

QWidget* QtForm::Widget() const {
  return widget_.get();
}

QWidget* QtForm::Find(std::string_view id) const {
  auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  qWarning("varnok: form %s has no control %.*s", name_.c_str(), static_cast<int>(id.size()),
           id.data());
  return nullptr;
}

QWidget* QtForm::Control(std::string_view id) const {
  QWidget* c = Find(id);
  FinishCombo(c);
  return FinishEdit(c);
}

WindowHandle QtForm::Handle() const {
  return handle_;
}

void QtForm::Show() {
  // Out of the task list, a minimised window has no other way back.
  if (widget_->isMinimized()) widget_->showNormal();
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
  // A hidden window has its resize event only when it shows; the logic draws for the new
  // size now.
  if (surface_) surface_->Fit();
}

std::string QtForm::Text(std::string_view id) const {
  QWidget* c = Find(id);
  if (const PendingCombo* pending = Pending(c)) return pending->text.toStdString();
  if (const PendingEdit* pending = PendingText(c)) return pending->text.toStdString();
  QString text;
  if (auto* label = qobject_cast<QLabel*>(c))
    text = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(c))
    text = button->text();
  else if (auto* edit = qobject_cast<QLineEdit*>(c))
    return edit->echoMode() == QLineEdit::Normal ? edit->text().toStdString()
                                                 : PasswordUtf8(edit->text());
  else if (auto* combo = qobject_cast<QComboBox*>(c))
    text = combo->currentText();
  else if (auto* list = qobject_cast<QListWidget*>(c))
    text = list->currentItem() ? list->currentItem()->text() : QString();
  return text.toStdString();
}

void QtForm::SetText(std::string_view id, std::string_view value) {
  QWidget* c = Find(id);
  const QString text = ToQ(value);
  if (PendingCombo* pending = Pending(c)) {
    pending->text = text;
    return;
  }
  if (PendingEdit* pending = PendingText(c)) {
    pending->text = text;
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(c)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
    if (edit->echoMode() != QLineEdit::Normal) WipePasswordBox(*edit);
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
    SetComboText(*combo, text);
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

QListWidget* QtForm::ListBox(std::string_view id) const {
  return qobject_cast<QListWidget*>(Control(id));
}

void QtForm::AddItem(std::string_view id, std::string_view text) {
  if (QListWidget* list = ListBox(id)) list->addItem(ToQ(text));
}

void QtForm::RemoveItem(std::string_view id, int index) {
  QListWidget* list = ListBox(id);
  if (!list || index < 0 || index >= list->count()) return;
  delete list->takeItem(index);
  // Qt would move the selection to a neighbour; the removed line takes it along.
  list->clearSelection();
  list->setCurrentRow(-1);
}

void QtForm::Clear(std::string_view id) {
  if (QListWidget* list = ListBox(id)) list->clear();
}

int QtForm::ListCount(std::string_view id) const {
  const QListWidget* list = ListBox(id);
  return list ? list->count() : 0;
}

std::string QtForm::List(std::string_view id, int index) const {
  const QListWidget* list = ListBox(id);
  const QListWidgetItem* item = list ? list->item(index) : nullptr;
  return item ? item->text().toStdString() : std::string();
}

int QtForm::ListIndex(std::string_view id) const {
  const QListWidget* list = ListBox(id);
  if (!list) return -1;
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void QtForm::SetForeColor(std::string_view id, uint32_t color) {
  QWidget* c = Control(id);
  if (!c) return;
  QPalette palette = c->palette();
  palette.setColor(QPalette::WindowText, ToQColor(color));
  c->setPalette(palette);
}

void QtForm::SetFontUnderline(std::string_view id, bool underline) {
  QWidget* c = Control(id);
  if (!c) return;
  QFont font = c->font();
  font.setUnderline(underline);
  c->setFont(font);
}

void QtForm::PopupMenu(std::string_view name, int flags) {
  auto it = menus_.find(name);
  if (it == menus_.end()) {
    qWarning("varnok: form %s has no menu %.*s", name_.c_str(), static_cast<int>(name.size()),
             name.data());
    return;
  }
  QMenu* menu = it->second;
  QPoint at = QCursor::pos();
  if (flags & vbPopupMenuRightAlign) at.rx() -= menu->sizeHint().width();
  // Returns at once; the chosen item arrives later as Menu_Click.
  menu->popup(at);
}

IconHandle QtForm::Icon() const {
  return icons::kProgram;
}

FormRect QtForm::Rect() const {
  const QRect g = widget_->geometry();
  return {g.x() * twips::PerPixelX(), g.y() * twips::PerPixelY(), g.width() * twips::PerPixelX(),
          g.height() * twips::PerPixelY()};
}

int QtForm::WindowState() const {
  return widget_->isMinimized() ? vbMinimized : vbNormal;
}

void QtForm::SetWindowState(int state) {
  if (state == vbMinimized) {
    if (widget_->isVisible())
      widget_->showMinimized();
    else
      widget_->setWindowState(widget_->windowState() | Qt::WindowMinimized);
  } else if (widget_->isMinimized()) {
    widget_->showNormal();
  }
}

void QtForm::MoveControl(std::string_view id, int left, int top, int width, int height) {
  if (QWidget* c = Control(id))
    c->setGeometry(twips::ToPixelsX(left), twips::ToPixelsY(top), twips::ToPixelsX(width),
                   twips::ToPixelsY(height));
}

void QtForm::SetBackColor(std::string_view id, uint32_t color) {
  QWidget* c = Control(id);
  if (!c) return;
  c->setProperty(kBackColor, static_cast<uint>(color));
  ApplyBackColor(*c);
}

void QtForm::SetGraphical(std::string_view id) {
  QWidget* c = Control(id);
  if (!c) return;
  c->setProperty(kGraphical, true);
  ApplyBackColor(*c);
}

Canvas& QtForm::Surface() {
  if (surface_) return surface_->Image();
  if (!hiddenSurface_) {
    qWarning("varnok: form %s has no drawn frame to draw on", name_.c_str());
    hiddenSurface_ =
        std::make_unique<SurfaceImage>(name_, widget_->size(), widget_->font(), RGB(0, 0, 0));
  }
  return *hiddenSurface_;
}

void QtForm::ShowSurface() {
  if (surface_) surface_->Show();
}

WindowHandle QtForm::SurfaceHandle() const {
  return surface_ ? surface_->Handle() : 0;
}

void QtForm::SetSurfacePointer(MousePointer pointer) {
  if (surface_) surface_->SetPointer(pointer);
}

void QtForm::SetSurfaceToolTip(std::string_view text) {
  if (surface_) surface_->SetToolTipText(ToQ(text));
}

void QtForm::TrackSurfaceLeave() {
  if (surface_) surface_->TrackLeave();
}

void QtForm::StartMove() {
  if (surface_) surface_->StartMove();
}

void QtForm::PopupItems(std::string_view menu, const std::vector<PopupItem>& items, int x, int y) {
  FormWidget& w = *widget_;
  if (!itemsMenu_) itemsMenu_ = new QMenu(&w);
  itemsMenu_->clear();  // the actions of the last time go with it
  itemsMenu_->setObjectName(ToQ(menu));
  for (const PopupItem& item : items) {
    if (item.caption == "-") {
      itemsMenu_->addSeparator();
      continue;
    }
    QAction* action = itemsMenu_->addAction(ToQ(item.caption));
    action->setEnabled(item.enabled);
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    if (item.isDefault) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
    QObject::connect(action, &QAction::triggered, &w, [&w, name = item.name] {
      w.Fire([&](FormEvents& e) { e.Menu_Click(name); });
    });
  }
  const QWidget* origin = surface_ ? static_cast<QWidget*>(surface_) : &w;
  // Returns at once; the chosen item arrives later as Menu_Click.
  itemsMenu_->popup(origin->mapToGlobal(QPoint(x, y)));
}

}  // namespace varnok::platform
