/*
 * Mirrors a platform Form in Qt widgets. The constructor centres a fixed-width panel, build()
 * creates one widget set per form row, and refresh() copies the form's current rows back into
 * those widgets. Each user action calls the matching Form method with its row index and then
 * refresh(), so an effect on any row, such as a stepper reaching its limit, shows at once. The
 * index captured at build time is the only link between a widget and its row, so rows_ must stay
 * in step with form_.rows().
 */
#include "platform/qt/QtFormHost.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace vesperlock::platform::qt {

namespace {
void styleText(QLabel& label, FormTextStyle style) {
    // Sizes scale the label's inherited font: a 10 pt base gives an 11 pt bold headline and an 8.5
    // pt caption.
    QFont font = label.font();
    QPalette palette = label.palette();
    switch (style) {
    case FormTextStyle::Body:
        // Body returns before the font and palette are set, so the label keeps what it inherited.
        return;
    case FormTextStyle::Headline:
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.1);
        break;
    case FormTextStyle::Caption:
        font.setPointSizeF(font.pointSizeF() * 0.85);
        break;
    case FormTextStyle::CaptionSecondary:
        font.setPointSizeF(font.pointSizeF() * 0.85);
        // Dimmed like a secondary label: the text colour at about half strength (the style's
        // disabled colour is too faint to read).
        {
            QColor dimmed = palette.color(QPalette::WindowText);
            dimmed.setAlphaF(0.6f);
            palette.setColor(QPalette::WindowText, dimmed);
        }
        break;
    }
    label.setFont(font);
    label.setPalette(palette);
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

QtFormHost::QtFormHost(platform::Form& form) : QtViewBase(new QWidget, {}), form_(form) {
    // The form keeps its natural height and fixed width, centred in whatever holds it.
    auto* outer = new QVBoxLayout(widget());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* middle = new QHBoxLayout;
    panel_ = new QWidget;
    middle->addStretch();
    middle->addWidget(panel_);
    middle->addStretch();
    outer->addStretch();
    outer->addLayout(middle);
    outer->addStretch();
    // build() needs panel_ to exist already, because it sets the panel's width and installs the
    // form layout on it.
    build();
}

void QtFormHost::build() {
    // Inset and width are rounded to the nearest pixel, halves away from zero, so 12.5 becomes 13.
    const int inset = static_cast<int>(std::lround(form_.inset()));
    panel_->setFixedWidth(static_cast<int>(std::lround(form_.width())));
    layout_ = new QFormLayout(panel_);
    layout_->setContentsMargins(inset, inset, inset, inset);
    // Fields stretch to the panel's width, labels sit right-aligned beside them, and rows never
    // wrap, so a label and its field stay on one line.
    layout_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // The rows are read once; from here on, the loop index is each row's identity in every call to
    // the form.
    const std::vector<FormRow> rows = form_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        addRow(i, rows[i]);
    }
    refresh();
}

void QtFormHost::addRow(std::size_t index, const FormRow& row) {
    RowWidgets w;
    w.kind = row.kind;
    switch (row.kind) {
    case FormRowKind::Text:
        // A text row spans both columns and wraps inside the fixed panel width.
        w.label = new QLabel(qs(row.text));
        w.label->setWordWrap(true);
        styleText(*w.label, row.style);
        layout_->addRow(w.label);
        break;
    case FormRowKind::TextField:
    case FormRowKind::SecureField:
        w.label = new QLabel(qs(row.text));
        w.edit = new QLineEdit(qs(row.value));
        if (row.kind == FormRowKind::SecureField) {
            w.edit->setEchoMode(QLineEdit::Password);
        }
        // textEdited fires only for the user's typing, not for setText. Because of that, refresh()
        // writing the value back does not trigger another setText on the form.
        QObject::connect(w.edit, &QLineEdit::textEdited, context_.get(),
                         [this, index](const QString& t) {
                             form_.setText(index, t.toStdString());
                             refresh();
                         });
        layout_->addRow(w.label, w.edit);
        break;
    case FormRowKind::Stepper: {
        auto* box = new QHBoxLayout;
        w.label = new QLabel(qs(row.text));
        // The minus button shows a true minus sign, U+2212, not a hyphen.
        w.minus = new QPushButton(QStringLiteral("\u2212"));
        w.plus = new QPushButton(QStringLiteral("+"));
        for (QPushButton* button : {w.minus, w.plus}) {
            // Each button is as wide as its own height plus 4 pixels. Auto-repeat makes a held
            // button step again and again, and each step is followed by a refresh.
            button->setFixedWidth(button->sizeHint().height() + 4);
            button->setAutoRepeat(true);
        }
        QObject::connect(w.minus, &QPushButton::clicked, context_.get(), [this, index] {
            form_.step(index, -1);
            refresh();
        });
        QObject::connect(w.plus, &QPushButton::clicked, context_.get(), [this, index] {
            form_.step(index, +1);
            refresh();
        });
        box->addWidget(w.label);
        box->addStretch();
        box->addWidget(w.minus);
        box->addWidget(w.plus);
        layout_->addRow(box);
        break;
    }
    case FormRowKind::Toggle:
        w.check = new QCheckBox(qs(row.text));
        // Only the user's clicks count as changes; refresh() sets the state silently.
        QObject::connect(w.check, &QCheckBox::clicked, context_.get(), [this, index](bool on) {
            form_.setOn(index, on);
            refresh();
        });
        layout_->addRow(w.check);
        break;
    case FormRowKind::ButtonRow: {
        auto* box = new QHBoxLayout;
        w.leading = new QPushButton(qs(row.leadingButton));
        w.trailing = new QPushButton(qs(row.trailingButton));
        w.trailing->setDefault(true);
        QObject::connect(w.leading, &QPushButton::clicked, context_.get(), [this, index] {
            form_.press(index, FormButton::Leading);
            refresh();
        });
        QObject::connect(w.trailing, &QPushButton::clicked, context_.get(), [this, index] {
            form_.press(index, FormButton::Trailing);
            refresh();
        });
        box->addWidget(w.leading, 0, Qt::AlignVCenter);
        box->addStretch();
        box->addWidget(w.trailing, 0, Qt::AlignVCenter);
        layout_->addRow(box);
        break;
    }
    }
    // Every kind ends in a break before this push, so each row adds exactly one entry and rows_[i]
    // matches form row i.
    rows_.push_back(w);
}

void QtFormHost::refresh() {
    const std::vector<FormRow> rows = form_.rows();
    // The rows of a form keep their kinds; a form that changed shape has nothing to update.
    if (rows.size() != rows_.size()) {
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row whose kind no longer matches is skipped, not rebuilt, and its widgets keep their
        // old state.
        if (rows[i].kind == rows_[i].kind) {
            update(rows_[i], rows[i]);
        }
    }
}

void QtFormHost::update(RowWidgets& w, const FormRow& row) {
    // The null check lets one helper serve rows that have only some of the widgets. A Text row has
    // no edit, so setText(w.edit, ...) does nothing for it.
    const auto setText = [](auto* widget, const QString& text) {
        if (widget && widget->text() != text) {
            widget->setText(text);
        }
    };
    switch (row.kind) {
    case FormRowKind::Text:
    case FormRowKind::TextField:
    case FormRowKind::SecureField:
        setText(w.label, qs(row.text));
        setText(w.edit, qs(row.value));
        break;
    case FormRowKind::Stepper:
        setText(w.label, qs(row.text));
        // The buttons enforce the range. With minimum 0 and number 0, minus is disabled and only
        // plus stays usable.
        w.minus->setEnabled(row.number > row.minimum);
        w.plus->setEnabled(row.number < row.maximum);
        break;
    case FormRowKind::Toggle: {
        setText(w.check, qs(row.text));
        const QSignalBlocker blocker(w.check);
        w.check->setChecked(row.on);
        break;
    }
    case FormRowKind::ButtonRow:
        setText(w.leading, qs(row.leadingButton));
        setText(w.trailing, qs(row.trailingButton));
        // Enabled states are read from the form on every refresh. A press that disables a button
        // therefore shows as soon as its handler returns.
        w.leading->setEnabled(row.leadingEnabled);
        w.trailing->setEnabled(row.trailingEnabled);
        break;
    }
}

} // namespace vesperlock::platform::qt
