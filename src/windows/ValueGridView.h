// The common frame of the read value grids: a borderless table of fixed-size
// cells without headers or grid lines, padded, that grows with its rows up to
// a maximum height and scrolls beyond it. Qt paints only the visible rows and
// no widget exists per cell, so a 2000-value read costs no more than a short
// one. Cells are read by screen readers through the model's accessible text.
#pragma once

#include <QMargins>
#include <QTableView>

class ValueGridView : public QTableView {
    Q_OBJECT
public:
    struct Metrics {
        int columns = 8;
        int cellWidth = 44;    // the drawn cell
        int columnSpacing = 8; // after each column
        int cellHeight = 36;   // the drawn cell
        int rowSpacing = 12;   // after each row
        QMargins padding;
        int minimumWidth = 0; // of the whole view
        int maximumHeight = 400;
    };

    explicit ValueGridView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    const Metrics& metrics() const { return m_metrics; }

    // The rectangle of a cell's drawn part (without the spacing after it).
    static QRect cellArea(const QRect& itemRect, const Metrics& metrics);

protected:
    void setMetrics(const Metrics& metrics);
    // Called by subclasses once their model is set.
    void watchModel();

private:
    Metrics m_metrics;
};
