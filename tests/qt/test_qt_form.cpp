// A form's controls on the real desktop: Tab visits them in the layout's order, combo boxes
// and text boxes included (both are finished late), a combo box keeps the text the logic
// gives it, with its list entry selected, and a text box its text and kind, from the load on.
// A password box keeps at most 256 typed characters unless the form gives its own limit: a
// flood of keys never grows its text for ever.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/KeySymbols.h"
#include "platform/qt/QtForms.h"
#include "support/NullDesktop.h"

using namespace varnok::platform;

namespace {

struct NoEvents : FormEvents {
  void Form_CloseRequest() override {}
};

FormLayout Layout() {
  FormLayout f;
  f.name = "frmTest";
  f.width = 6000;
  f.height = 3000;
  AddControl(f, ControlKind::TextBox, "textA", "", 100, 100, 1500, 300);
  AddControl(f, ControlKind::Label, "lB", "标签", 100, 500, 1500, 300);
  AddControl(f, ControlKind::ComboBox, "ComboKey(0)", "Ctrl", 100, 900, 1500, 300).list = {
      "None", "Alt", "Ctrl", "Shift"};
  AddControl(f, ControlKind::CheckBox, "checkC", "选择", 100, 1300, 1500, 300);
  ControlLayout& password = AddControl(f, ControlKind::TextBox, "textP", "", 1700, 1300, 1500, 300);
  password.password = true;
  password.maxLength = 5;
  AddControl(f, ControlKind::ComboBox, "ComboKey(1)", "F9", 100, 1700, 1500, 300).list = {"F1",
                                                                                          "F2"};
  AddControl(f, ControlKind::Button, "cmdOK", "确定", 100, 2100, 1500, 300);
  return f;
}

// The control a focused widget belongs to: a combo box's text field is the combo box.
QString ControlOf(const QWidget* w) {
  if (w && qobject_cast<const QLineEdit*>(w) && qobject_cast<const QComboBox*>(w->parentWidget()))
    w = w->parentWidget();
  return w ? w->objectName() : QString();
}

class QtFormTest : public ::testing::Test {
 protected:
  varnok::fakes::NullDesktop desktop_;
  WindowProcedures procedures_{desktop_};
  KeySymbols symbols_;
  QtForms forms_{procedures_, symbols_};
  NoEvents events_;
};

TEST_F(QtFormTest, TabVisitsTheControlsInLayoutOrder) {
  const auto form = forms_.Load(Layout(), events_);
  form->Show();
  QWidget* window = static_cast<QtForm&>(*form).Widget();
  QApplication::setActiveWindow(window);
  form->SetFocus("textA");
  std::vector<QString> visited;
  for (int i = 0; i < 7; ++i) {
    visited.push_back(ControlOf(QApplication::focusWidget()));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
  }
  const std::vector<QString> expected = {"textA",       "ComboKey(0)", "checkC", "textP",
                                         "ComboKey(1)", "cmdOK",       "textA"};
  EXPECT_EQ(visited, expected);
}

TEST_F(QtFormTest, ComboBoxTextBeforeAndAfterTheFirstShow) {
  const auto form = forms_.Load(Layout(), events_);
  EXPECT_EQ(form->Text("ComboKey(0)"), "Ctrl");
  form->SetText("ComboKey(0)", "Alt");
  form->SetText("ComboKey(1)", "F12");  // not in its list: kept as typed
  EXPECT_EQ(form->Text("ComboKey(0)"), "Alt");
  // However the window comes to show (here as the developer aid shows the settings window).
  static_cast<QtForm&>(*form).Widget()->show();
  auto* first = static_cast<QtForm&>(*form).Widget()->findChild<QComboBox*>("ComboKey(0)");
  auto* second = static_cast<QtForm&>(*form).Widget()->findChild<QComboBox*>("ComboKey(1)");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->isEditable());
  EXPECT_EQ(first->count(), 4);
  EXPECT_EQ(first->currentIndex(), 1);
  EXPECT_EQ(first->currentText(), "Alt");
  EXPECT_EQ(second->currentIndex(), -1);
  EXPECT_EQ(form->Text("ComboKey(1)"), "F12");
  form->SetText("ComboKey(1)", "F2");
  EXPECT_EQ(second->currentIndex(), 1);
  EXPECT_EQ(form->Text("ComboKey(1)"), "F2");
}

TEST_F(QtFormTest, TextBoxTextBeforeAndAfterTheFirstShow) {
  const auto form = forms_.Load(Layout(), events_);
  QWidget* window = static_cast<QtForm&>(*form).Widget();
  form->SetText("textP", "secret!");
  EXPECT_EQ(form->Text("textP"), "secret!");
  const QRect place = window->findChild<QWidget*>("textP")->geometry();
  window->show();
  const auto boxes = window->findChildren<QWidget*>("textP");
  ASSERT_EQ(boxes.size(), 1);  // the stand-in is gone
  auto* box = qobject_cast<QLineEdit*>(boxes.front());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->echoMode(), QLineEdit::Password);
  EXPECT_EQ(box->maxLength(), 5);
  EXPECT_EQ(box->text(), "secre");  // the length limit holds for a text given before
  EXPECT_EQ(box->geometry(), place);
  form->SetText("textP", "abc");
  EXPECT_EQ(box->text(), "abc");
  EXPECT_EQ(form->Text("textP"), "abc");
}

TEST_F(QtFormTest, TextBoxMadeWhenFirstUsedInAHiddenWindow) {
  const auto form = forms_.Load(Layout(), events_);
  QWidget* window = static_cast<QtForm&>(*form).Widget();
  form->SetText("textA", "kept");
  form->SetFocus("textA");
  auto* box = window->findChild<QLineEdit*>("textA");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), "kept");
  EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(QtFormTest, TypedTextStopsAtTheBoxLimit) {
  struct Case {
    bool password;
    int maxLength;
    size_t kept;  // of 300 characters typed
  };
  const Case cases[] = {{true, 0, 256}, {true, 8, 8}, {false, 0, 300}};
  for (const Case& c : cases) {
    FormLayout layout;
    layout.name = "frmTest";
    ControlLayout& box =
        AddControl(layout, ControlKind::TextBox, "textPwd", "", 100, 100, 1500, 300);
    box.password = c.password;
    box.maxLength = c.maxLength;
    const auto form = forms_.Load(layout, events_);
    form->Show();
    QApplication::setActiveWindow(static_cast<QtForm&>(*form).Widget());
    form->SetFocus("textPwd");
    for (int i = 0; i < 300; ++i) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(QApplication::focusWidget(), &key);
    }
    EXPECT_EQ(form->Text("textPwd"), std::string(c.kept, 'a'))
        << "password " << c.password << ", MaxLength " << c.maxLength;
  }
}

}  // namespace

// A password box's text is wiped in the box's own buffer when the logic clears it and when
// its window goes: a copy that shares that buffer (Qt's implicit sharing) sees only zeros.
TEST_F(QtFormTest, PasswordBoxWipedWhenClearedAndWhenItsWindowGoes) {
  for (const bool windowGoes : {false, true}) {
    auto form = forms_.Load(Layout(), events_);
    QWidget* window = static_cast<QtForm&>(*form).Widget();
    window->show();
    auto* box = window->findChild<QLineEdit*>("textP");
    ASSERT_TRUE(box);
    box->insert(QString::fromUtf8("pw密"));  // as typed
    const QString held = box->text();
    EXPECT_EQ(form->Text("textP"), "pw密");
    if (windowGoes)
      form.reset();
    else
      form->SetText("textP", "");
    EXPECT_EQ(held, QString(3, QChar(0))) << (windowGoes ? "window gone" : "cleared");
  }
}
