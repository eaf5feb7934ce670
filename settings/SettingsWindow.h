#pragma once

#include "settings/SettingsView.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

class QCheckBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vesperlock {

// The settings form in a window sized by its layout, at least 440 by 440: a form layout of
// labelled fields at the top (the everyday times, then a grid of the weekdays' own times in the
// locale's order), spare room below. Every change the user makes goes to the
// SettingsView, and the widgets then follow the view's state (text only where it differs, so the
// cursor stays where it is). Closing the window only hides it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // The window's smallest width and height; a form that needs more makes it larger.
    static constexpr int windowSize = 440;
    static constexpr int inset = 24;

    explicit SettingsWindow(SettingsView& view, QWidget* parent = nullptr);

    // The real file chooser: a modal dialog for one existing file of any name or type.
    static std::optional<std::filesystem::path> chooseFile();

    QLineEdit* startEdit() const { return start_; }
    QLineEdit* endEdit() const { return end_; }
    QSpinBox* graceSpin() const { return grace_; }
    QLineEdit* messageEdit() const { return message_; }
    QLineEdit* passcodeEdit() const { return passcode_; }
    QCheckBox* loginCheck() const { return login_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* noticeLabel() const { return notice_; }

    // Brings every widget up to date with the view.
    void refresh();

private:
    // The fields of one weekday's row of the grid: its own start and end, and whether it is off.
    struct DayRow {
        QLineEdit* start = nullptr;
        QLineEdit* end = nullptr;
        QCheckBox* off = nullptr;
    };

    QLineEdit* addField(QFormLayout& form, const QString& label, const QString& name,
                        std::function<void(SettingsView&, std::string)> set);
    QLineEdit* makeEdit(const QString& name, std::function<void(SettingsView&, std::string)> set);
    void addDays(QFormLayout& form);

    SettingsView& view_;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    // Indexed as SleepConfig::days, Sunday first.
    std::array<DayRow, 7> days_{};
    QSpinBox* grace_ = nullptr;
    QLineEdit* message_ = nullptr;
    QLineEdit* passcode_ = nullptr;
    QCheckBox* login_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace vesperlock
