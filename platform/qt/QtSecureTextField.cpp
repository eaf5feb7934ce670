/*
 * Backs the masked field with a CodeLineEdit in password mode. Editing commands reported by the
 * line edit go through offer() to the delegate, together with a QtTextView as the editor, and the
 * delegate's answer is returned to the line edit. The other methods each map one property onto the
 * line edit's text, font, palette, frame or read-only state.
 */
#include "platform/qt/QtSecureTextField.h"

#include "platform/qt/CodeLineEdit.h"
#include "platform/qt/QtStyle.h"
#include "platform/qt/QtTextAlignment.h"

namespace vesperlock::platform::qt {

QtSecureTextField::QtSecureTextField() : QtViewBase(new CodeLineEdit, {}) {
    lineEdit()->setEchoMode(QLineEdit::Password);
    lineEdit()->adjustSize();
    // The handler captures this, which is why the destructor clears it before the field goes away.
    lineEdit()->setCommandHandler([this](EditCommand command) { return offer(command); });
}

QtSecureTextField::~QtSecureTextField() {
    // The null check covers a widget that is already gone.
    if (CodeLineEdit* edit = lineEdit()) {
        edit->setCommandHandler({});
    }
}

CodeLineEdit* QtSecureTextField::lineEdit() const {
    return static_cast<CodeLineEdit*>(widget());
}

bool QtSecureTextField::offer(EditCommand command) {
    // Without a delegate nothing claims the command, so the answer is false.
    if (!delegate_) {
        return false;
    }
    // The editor is created on first use and reused for every later command.
    if (!editor_) {
        editor_ = std::make_unique<QtTextView>();
    }
    return delegate_->control(*this, *editor_, command);
}

std::string QtSecureTextField::stringValue() const {
    return lineEdit()->text().toStdString();
}

void QtSecureTextField::setStringValue(std::string value) {
    lineEdit()->setText(QString::fromStdString(value));
}

void QtSecureTextField::setFont(const platform::Font& font) {
    lineEdit()->setFont(QtStyle::toQFont(font));
}

void QtSecureTextField::setTextColor(const platform::Color& color) {
    QPalette palette = lineEdit()->palette();
    // Typed text uses the Text role; a label colours WindowText instead.
    palette.setColor(QPalette::Text, QtStyle::toQColor(color));
    lineEdit()->setPalette(palette);
}

void QtSecureTextField::setAlignment(TextAlignment alignment) {
    lineEdit()->setAlignment(QtTextAlignment::horizontal(alignment) | Qt::AlignVCenter);
}

void QtSecureTextField::setBackgroundColor(const platform::Color& color) {
    QPalette palette = lineEdit()->palette();
    // The field's background is the Base role, the one a QLineEdit fills behind its text.
    palette.setColor(QPalette::Base, QtStyle::toQColor(color));
    lineEdit()->setPalette(palette);
}

void QtSecureTextField::setBezeled(bool bezeled) {
    lineEdit()->setFrame(bezeled);
}

void QtSecureTextField::setEditable(bool editable) {
    // A read-only field still takes focus but rejects typing.
    lineEdit()->setReadOnly(!editable);
}

void QtSecureTextField::setPlaceholderString(std::string placeholder) {
    lineEdit()->setPlaceholderText(QString::fromStdString(placeholder));
}

void QtSecureTextField::setDelegate(TextFieldDelegate* delegate) {
    delegate_ = delegate;
}

void QtSecureTextField::setFocusRingType(int focusRingType) {
    // 1 is "none": Qt draws a focus ring only where the style asks for this attribute.
    lineEdit()->setAttribute(Qt::WA_MacShowFocusRect, focusRingType != 1);
}

Responder* QtSecureTextField::currentEditor() const {
    // Being edited: the field holds its window's focus (active or not, as a field editor stays
    // its window's first responder while another window is key).
    const QWidget* edit = lineEdit();
    if (edit && edit->window()->focusWidget() == edit) {
        // The const_cast exists only because the override is const while it returns a non-const
        // Responder.
        return const_cast<QtSecureTextField*>(this);
    }
    return nullptr;
}

} // namespace vesperlock::platform::qt
