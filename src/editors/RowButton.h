#pragma once

#include <QAbstractButton>

// A button as large as a list row, whose content is whatever its layout
// holds (labels, symbols): it is as big as that content and draws only
// hover, press and focus behind it.
class RowButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RowButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
