#include "settings/SettingsWindow.h"

#include "platform/QuitKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vesperlock {

namespace {

enum class TextStyle { Headline, Caption, CaptionSecondary };

QLabel* makeText(const QString& text, TextStyle style) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    QPalette palette = label->palette();
    switch (style) {
    case TextStyle::Headline:
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.1);
        break;
    case TextStyle::Caption:
        font.setPointSizeF(font.pointSizeF() * 0.85);
        break;
    case TextStyle::CaptionSecondary: {
        font.setPointSizeF(font.pointSizeF() * 0.85);
        // Dimmed like a secondary label: the text colour at about half strength (the style's
        // disabled colour is too faint to read).
        QColor dimmed = palette.color(QPalette::WindowText);
        dimmed.setAlphaF(0.6f);
        palette.setColor(QPalette::WindowText, dimmed);
        break;
    }
    }
    label->setFont(font);
    label->setPalette(palette);
    return label;
}

void setTextIfChanged(QLineEdit* edit, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (edit->text() != value) {
        edit->setText(value);
    }
}

} // namespace

SettingsWindow::SettingsWindow(SettingsView& view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      view_(view) {
    setWindowTitle(QStringLiteral("Vesperlock Settings"));

    // One cell at least windowSize square: the window's minimum is the larger of that and the
    // form's own (a large font must not clip the form). The form fills the cell and keeps its
    // rows at the top, as QFormLayout does.
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setColumnMinimumWidth(0, windowSize);
    outer->setRowMinimumHeight(0, windowSize);
    auto* form = new QFormLayout;
    outer->addLayout(form, 0, 0);
    form->setContentsMargins(inset, inset, inset, inset);

    auto* headline =
        makeText(QStringLiteral("A little friction. A better tomorrow."), TextStyle::Headline);
    headline->setObjectName(QStringLiteral("headlineLabel"));
    form->addRow(headline);
    start_ = addField(*form, QStringLiteral("Bedtime (HH:mm)"), QStringLiteral("startEdit"),
                      [](SettingsView& view, std::string text) { view.setStart(std::move(text)); });
    end_ = addField(*form, QStringLiteral("Wake time (HH:mm)"), QStringLiteral("endEdit"),
                    [](SettingsView& view, std::string text) { view.setEnd(std::move(text)); });

    grace_ = new QSpinBox;
    grace_->setObjectName(QStringLiteral("graceSpin"));
    grace_->setPrefix(QStringLiteral("Grace: "));
    grace_->setSuffix(QStringLiteral(" minutes"));
    // No label of its own: the prefix says what it is on screen, the name says it to a reader.
    grace_->setAccessibleName(QStringLiteral("Grace period"));
    // refresh() sets the value with the signals blocked, so only the user's changes arrive here.
    connect(grace_, &QSpinBox::valueChanged, this, [this](int minutes) {
        view_.setGrace(minutes);
        refresh();
    });
    form->addRow(QString(), grace_);

    message_ =
        addField(*form, QStringLiteral("Message"), QStringLiteral("messageEdit"),
                 [](SettingsView& view, std::string text) { view.setMessage(std::move(text)); });
    passcode_ = addField(
        *form, QStringLiteral("New passcode (blank keeps current)"), QStringLiteral("passcodeEdit"),
        [](SettingsView& view, std::string text) { view.setPasscode(std::move(text)); });
    passcode_->setEchoMode(QLineEdit::Password);

    login_ = new QCheckBox(QStringLiteral("Launch at login"));
    login_->setObjectName(QStringLiteral("loginCheck"));
    // Only the user's clicks count as changes; refresh() sets the state silently.
    connect(login_, &QCheckBox::clicked, this, [this](bool on) {
        view_.setLogin(on);
        refresh();
    });
    form->addRow(QString(), login_);

    auto* buttons = new QHBoxLayout;
    import_ = new QPushButton(QStringLiteral("Import config.json\u2026"));
    import_->setObjectName(QStringLiteral("importButton"));
    save_ = new QPushButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setDefault(true);
    connect(import_, &QPushButton::clicked, this, [this] {
        view_.importConfig();
        refresh();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        view_.save();
        refresh();
    });
    buttons->addWidget(import_);
    buttons->addStretch();
    buttons->addWidget(save_);
    form->addRow(buttons);

    notice_ = makeText(QString(), TextStyle::CaptionSecondary);
    notice_->setObjectName(QStringLiteral("noticeLabel"));
    form->addRow(notice_);
    // The menu is the tray icon's: a Linux desktop has no menu bar.
    auto* footer = makeText(QStringLiteral("You can always quit from the tray menu or press %1.")
                                .arg(platform::QuitKey::text()),
                            TextStyle::Caption);
    footer->setObjectName(QStringLiteral("footerLabel"));
    form->addRow(footer);

    refresh();
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QLineEdit* SettingsWindow::addField(QFormLayout& form, const QString& label, const QString& name,
                                    std::function<void(SettingsView&, std::string)> set) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textEdited, this, [this, set = std::move(set)](const QString& text) {
        set(view_, text.toStdString());
        refresh();
    });
    // The label becomes the field's buddy, which gives the field its accessible name.
    form.addRow(label, edit);
    return edit;
}

void SettingsWindow::refresh() {
    const SleepConfig& config = view_.config();
    setTextIfChanged(start_, config.start);
    setTextIfChanged(end_, config.end);
    setTextIfChanged(message_, config.message);
    setTextIfChanged(passcode_, view_.passcode());
    {
        // A loaded value above the range stays on show (and can only come down) until the user
        // changes it; the spin box holds an int.
        const int grace = static_cast<int>(
            std::min<std::int64_t>(config.graceMinutes, std::numeric_limits<int>::max()));
        const int top = std::max(grace, static_cast<int>(SettingsView::graceMaximum));
        const QSignalBlocker blocker(grace_);
        // Only on a change: setting the range resets the spin box's editing state.
        if (grace_->minimum() != SettingsView::graceMinimum || grace_->maximum() != top) {
            grace_->setRange(static_cast<int>(SettingsView::graceMinimum), top);
        }
        if (grace_->value() != grace) {
            grace_->setValue(grace);
        }
    }
    {
        const QSignalBlocker blocker(login_);
        login_->setChecked(view_.login());
    }
    save_->setEnabled(view_.canSave());
    notice_->setText(QString::fromStdString(view_.notice()));
}

std::optional<std::filesystem::path> SettingsWindow::chooseFile() {
    QFileDialog dialog(QApplication::activeWindow());
    // Files only, one at a time, of any name or type.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

} // namespace vesperlock
