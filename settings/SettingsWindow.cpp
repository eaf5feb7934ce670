#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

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
    setFixedSize(windowSize, windowSize);

    // The form keeps its natural height and fixed width, centred in the window.
    auto* panel = new QWidget;
    panel->setFixedWidth(windowSize);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(panel);
    middle->addStretch();
    outer->addStretch();
    outer->addLayout(middle);
    outer->addStretch();

    auto* form = new QFormLayout(panel);
    form->setContentsMargins(inset, inset, inset, inset);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    form->addRow(
        makeText(QStringLiteral("A little friction. A better tomorrow."), TextStyle::Headline));
    start_ = addField(*form, QStringLiteral("Bedtime (HH:mm)"),
                      [](SettingsView& view, std::string text) { view.setStart(std::move(text)); });
    end_ = addField(*form, QStringLiteral("Wake time (HH:mm)"),
                    [](SettingsView& view, std::string text) { view.setEnd(std::move(text)); });

    auto* stepper = new QHBoxLayout;
    grace_ = new QLabel;
    minus_ = new QPushButton(QStringLiteral("\u2212"));
    plus_ = new QPushButton(QStringLiteral("+"));
    for (QPushButton* button : {minus_, plus_}) {
        button->setFixedWidth(button->sizeHint().height() + 4);
        button->setAutoRepeat(true);
    }
    connect(minus_, &QPushButton::clicked, this, [this] {
        view_.stepGrace(-1);
        refresh();
    });
    connect(plus_, &QPushButton::clicked, this, [this] {
        view_.stepGrace(+1);
        refresh();
    });
    stepper->addWidget(grace_);
    stepper->addStretch();
    stepper->addWidget(minus_);
    stepper->addWidget(plus_);
    form->addRow(stepper);

    message_ = addField(*form, QStringLiteral("Message"), [](SettingsView& view, std::string text) {
        view.setMessage(std::move(text));
    });
    passcode_ =
        addField(*form, QStringLiteral("New passcode (blank keeps current)"),
                 [](SettingsView& view, std::string text) { view.setPasscode(std::move(text)); });
    passcode_->setEchoMode(QLineEdit::Password);

    login_ = new QCheckBox(QStringLiteral("Launch at login"));
    // Only the user's clicks count as changes; refresh() sets the state silently.
    connect(login_, &QCheckBox::clicked, this, [this](bool on) {
        view_.setLogin(on);
        refresh();
    });
    form->addRow(login_);

    auto* buttons = new QHBoxLayout;
    import_ = new QPushButton(QStringLiteral("Import config.json\u2026"));
    save_ = new QPushButton(QStringLiteral("Save"));
    save_->setDefault(true);
    connect(import_, &QPushButton::clicked, this, [this] {
        view_.importConfig();
        refresh();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        view_.save();
        refresh();
    });
    buttons->addWidget(import_, 0, Qt::AlignVCenter);
    buttons->addStretch();
    buttons->addWidget(save_, 0, Qt::AlignVCenter);
    form->addRow(buttons);

    notice_ = makeText(QString(), TextStyle::CaptionSecondary);
    form->addRow(notice_);
    // The key as this platform names it: Ctrl+Q here, ⌘Q on a Mac.
    const QString quitKey = QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText);
    form->addRow(
        makeText(QStringLiteral("You can always quit from the menu bar or press %1.").arg(quitKey),
                 TextStyle::Caption));

    refresh();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QLineEdit* SettingsWindow::addField(QFormLayout& form, const QString& label,
                                    std::function<void(SettingsView&, std::string)> set) {
    auto* edit = new QLineEdit;
    connect(edit, &QLineEdit::textEdited, this, [this, set = std::move(set)](const QString& text) {
        set(view_, text.toStdString());
        refresh();
    });
    auto* text = new QLabel(label);
    text->setBuddy(edit);
    form.addRow(text, edit);
    return edit;
}

void SettingsWindow::refresh() {
    const SleepConfig& config = view_.config();
    setTextIfChanged(start_, config.start);
    setTextIfChanged(end_, config.end);
    setTextIfChanged(message_, config.message);
    setTextIfChanged(passcode_, view_.passcode());
    grace_->setText(QStringLiteral("Grace: %1 minutes").arg(config.graceMinutes));
    minus_->setEnabled(config.graceMinutes > SettingsView::graceMinimum);
    plus_->setEnabled(config.graceMinutes < SettingsView::graceMaximum);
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
