#pragma once

#include <QWidget>

namespace vesperlock::platform::qt {

// A widget whose children are placed by its view node (autoresizing margins and centring
// constraints) rather than by a Qt layout.
class ContainerWidget : public QWidget {
public:
    explicit ContainerWidget(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
};

} // namespace vesperlock::platform::qt
