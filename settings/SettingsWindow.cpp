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
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vesperlock {

namespace {

enum class TextStyle { Headline, Section, Caption, CaptionSecondary };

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
    case TextStyle::Section:
        font.setBold(true);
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

void setPlaceholderIfChanged(QLineEdit* edit, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (edit->placeholderText() != value) {
        edit->setPlaceholderText(value);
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
    addDays(*form);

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

QLineEdit* SettingsWindow::makeEdit(const QString& name,
                                    std::function<void(SettingsView&, std::string)> set) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textEdited, this, [this, set = std::move(set)](const QString& text) {
        set(view_, text.toStdString());
        refresh();
    });
    return edit;
}

QLineEdit* SettingsWindow::addField(QFormLayout& form, const QString& label, const QString& name,
                                    std::function<void(SettingsView&, std::string)> set) {
    QLineEdit* edit = makeEdit(name, std::move(set));
    // The label becomes the field's buddy, which gives the field its accessible name.
    form.addRow(label, edit);
    return edit;
}

void SettingsWindow::addDays(QFormLayout& form) {
    auto* heading = makeText(QStringLiteral("Different times on some days"), TextStyle::Section);
    heading->setObjectName(QStringLiteral("daysLabel"));
    form.addRow(heading);
    auto* rule = makeText(QStringLiteral("Empty fields follow every day. A bedtime after midnight "
                                         "goes on the next day's row: 00:30 on Friday night is "
                                         "Saturday's start."),
                          TextStyle::CaptionSecondary);
    rule->setObjectName(QStringLiteral("daysRuleLabel"));
    form.addRow(rule);

    // In the form before its widgets, so that they join the tab order row by row as added.
    auto* grid = new QGridLayout;
    form.addRow(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(makeText(QStringLiteral("Bedtime"), TextStyle::Caption), 0, 1);
    grid->addWidget(makeText(QStringLiteral("Wake time"), TextStyle::Caption), 0, 2);

    // Qt counts Monday as 1 and Sunday as 7, as std::chrono::weekday takes them.
    const std::chrono::weekday first{static_cast<unsigned>(QLocale().firstDayOfWeek())};
    for (int row = 0; row < 7; ++row) {
        const std::chrono::weekday weekday = first + std::chrono::days{row};
        const QString key = QString::fromLatin1(SleepConfig::dayKey(weekday).data(), 3);
        const QString name = QString::fromUtf8(SleepConfig::dayName(weekday).data(),
                                               SleepConfig::dayName(weekday).size());
        DayRow& day = days_[weekday.c_encoding()];

        auto* label = new QLabel(name);
        label->setObjectName(QStringLiteral("dayLabel_") + key);
        day.start = makeEdit(QStringLiteral("dayStart_") + key,
                             [weekday](SettingsView& view, std::string text) {
                                 view.setDayStart(weekday, std::move(text));
                             });
        day.start->setAccessibleName(name + QStringLiteral(" bedtime"));
        day.end = makeEdit(QStringLiteral("dayEnd_") + key,
                           [weekday](SettingsView& view, std::string text) {
                               view.setDayEnd(weekday, std::move(text));
                           });
        day.end->setAccessibleName(name + QStringLiteral(" wake time"));
        day.off = new QCheckBox(QStringLiteral("Off"));
        day.off->setObjectName(QStringLiteral("dayOff_") + key);
        day.off->setAccessibleName(name + QStringLiteral(" off"));
        connect(day.off, &QCheckBox::clicked, this, [this, weekday](bool off) {
            view_.setDayOff(weekday, off);
            refresh();
        });

        const int line = row + 1;
        grid->addWidget(label, line, 0);
        grid->addWidget(day.start, line, 1);
        grid->addWidget(day.end, line, 2);
        grid->addWidget(day.off, line, 3);
    }
}

void SettingsWindow::refresh() {
    const SleepConfig& config = view_.config();
    setTextIfChanged(start_, config.start);
    setTextIfChanged(end_, config.end);
    for (unsigned index = 0; index < days_.size(); ++index) {
        const DaySchedule& own = config.days[index];
        const DayRow& day = days_[index];
        // An empty field shows the everyday time it follows.
        setTextIfChanged(day.start, own.start.value_or(std::string()));
        setPlaceholderIfChanged(day.start, config.start);
        setTextIfChanged(day.end, own.end.value_or(std::string()));
        setPlaceholderIfChanged(day.end, config.end);
        // An evening off keeps its times for when it is on again.
        day.start->setEnabled(!own.off);
        day.end->setEnabled(!own.off);
        const QSignalBlocker blocker(day.off);
        day.off->setChecked(own.off);
    }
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
