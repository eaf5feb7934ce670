#pragma once

#include <QWidget>

namespace vesperlock {

// The darkness between the backdrop and the content: its palette's window colour, translucent,
// painted over whatever lies below it.
class DimmingLayer : public QWidget {
    Q_OBJECT
public:
    explicit DimmingLayer(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesperlock
