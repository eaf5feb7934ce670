/*
 * Presents a platform text field as a static QLabel. Each setter maps one property onto the
 * label's text, font, palette, alignment or frame. The text passes to and from std::string as
 * UTF-8.
 */
#include "platform/qt/QtLabel.h"

#include "platform/qt/QtStyle.h"
#include "platform/qt/QtTextAlignment.h"

#include <QLabel>

namespace vesperlock::platform::qt {

QtLabel::QtLabel(const std::string& text)
    : QtViewBase(new QLabel(QString::fromStdString(text)), {}) {
    label()->setTextInteractionFlags(Qt::NoTextInteraction);
    label()->setWordWrap(false);
    // The label is sized once, to its initial text; later text changes do not resize it here.
    label()->adjustSize();
}

QLabel* QtLabel::label() const {
    return static_cast<QLabel*>(widget());
}

std::string QtLabel::stringValue() const {
    return label()->text().toStdString();
}

void QtLabel::setStringValue(std::string value) {
    label()->setText(QString::fromStdString(value));
}

void QtLabel::setFont(const platform::Font& font) {
    label()->setFont(QtStyle::toQFont(font));
}

void QtLabel::setTextColor(const platform::Color& color) {
    QPalette palette = label()->palette();
    // Only WindowText changes, the role a QLabel draws its text in; the rest of the palette is
    // kept.
    palette.setColor(QPalette::WindowText, QtStyle::toQColor(color));
    label()->setPalette(palette);
}

void QtLabel::setAlignment(TextAlignment alignment) {
    // Vertical centring is fixed; only the horizontal part follows the requested alignment.
    label()->setAlignment(QtTextAlignment::horizontal(alignment) | Qt::AlignVCenter);
}

void QtLabel::setBackgroundColor(const platform::Color& color) {
    setNodeLayerBackgroundColor(color);
    // A clear background is no background: the label paints only its text.
    label()->setAutoFillBackground(color.name != ColorName::Clear && color.alpha > 0);
}

void QtLabel::setBezeled(bool bezeled) {
    // A bezel is drawn as a sunken panel frame, and false removes any frame.
    label()->setFrameStyle(bezeled ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

} // namespace vesperlock::platform::qt
