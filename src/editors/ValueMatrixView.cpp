/*
 * Builds the register matrix as a scroll area over one grid widget, where each cell holds an
 * address label above a hexadecimal field. Setting the start address or the count runs
 * updateCells. It deletes surplus cells from the end, re-binds the kept ones to their new
 * addresses and values, appends missing ones, and then measures the tallest cell. gridHeight and
 * sizeHint use that measured height, so the view's size follows its content only after a measure.
 * A field writes its element through the binding when edited, and valuesChanged pushes outside
 * changes back into the fields.
 */
#include "editors/ValueMatrixView.h"

#include "fields/HexadecimalTextField.h"
#include "widgets/TextStyles.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bit width given to every field, matching the 16-bit elements of the binding.
constexpr int registerBits = 16;

QString addressText(int address) {
    // Zero-padded to four hex digits with a 0x prefix: address 10 gives "0x000A".
    return QString::asprintf("0x%04X", address);
}

} // namespace

ValueMatrixView::ValueMatrixView(MatrixBinding<std::uint16_t> values, const MatrixLayout& layout,
                                 QWidget* parent)
    : QScrollArea(parent)
    , m_values(std::move(values))
    , m_layout(layout)
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid)) {
    // A column count of 0 or less becomes 1, so the divisions by columnCount in contentHeight and
    // addCell never divide by zero.
    m_layout.columnCount = std::max(m_layout.columnCount, 1);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(m_layout.columnSpacing);
    m_gridLayout->setVerticalSpacing(MatrixGeometry::rowSpacing);
    m_gridLayout->setAlignment(Qt::AlignTop);
    for (int column = 0; column < m_layout.columnCount; ++column) {
        m_gridLayout->setColumnMinimumWidth(column, m_layout.columnWidth);
        m_gridLayout->setColumnStretch(column, 1);
    }
    setWidget(m_grid);
    // The grid follows the viewport's width, so the stretched columns share it.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is fixed to sizeHint's gridHeight rather than to whatever space the parent layout
    // offers.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fields take the keyboard, not the area around them: Tab goes from
    // the control before straight to the first cell. A cell the focus reaches
    // is scrolled into view, also when Tab comes from outside the area.
    setFocusPolicy(Qt::NoFocus);
    // Connected with this view as context, so the connection ends with the view; isAncestorOf
    // limits the scrolling to fields inside this grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && m_grid->isAncestorOf(now)) {
            ensureWidgetVisible(now);
        }
    });
    // No level fills its background, so the parent's background shows through the whole area.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
}

void ValueMatrixView::setStartingLabel(std::uint16_t startingLabel) {
    m_startingLabel = startingLabel;
    updateCells();
}

void ValueMatrixView::setValueCount(int valueCount) {
    m_valueCount = valueCount;
    updateCells();
}

void ValueMatrixView::valuesChanged() {
    // Only existing cells are refreshed, each from the element at its offset from the start: cell
    // 3 with start 0x0010 shows element 0x0013.
    for (int cell = 0; cell < visibleCount(); ++cell) {
        m_cells[cell].field->setValue(m_values.value(m_startingLabel + cell));
    }
}

int ValueMatrixView::gridHeight() const {
    return MatrixGeometry::gridHeight(visibleCount(), m_layout.columnCount, m_gridCellHeight,
                                      m_layout.maxHeight);
}

QSize ValueMatrixView::sizeHint() const {
    // The columns at their least with the spacing between them (the grid
    // puts none after the last), and room for the scroll bar only when the
    // rows overflow the height: the least width at which no cell is cut.
    const int columns = m_layout.columnCount;
    int width = columns * m_layout.columnWidth + (columns - 1) * m_layout.columnSpacing;
    // While no cell has been measured, overflow cannot be judged, so room for the scroll bar is
    // always reserved.
    if (m_gridCellHeight <= 0 || contentHeight() > gridHeight()) {
        width += verticalScrollBar()->sizeHint().width();
    }
    return {width, gridHeight()};
}

int ValueMatrixView::contentHeight() const {
    // Rows round up: 10 cells in 4 columns give 3 rows, so with cells 40 high the content is 120
    // plus two row spacings.
    const int rows = (visibleCount() + m_layout.columnCount - 1) / m_layout.columnCount;
    return rows * m_gridCellHeight + std::max(rows - 1, 0) * MatrixGeometry::rowSpacing;
}

QSize ValueMatrixView::minimumSizeHint() const {
    return sizeHint();
}

void ValueMatrixView::updateCells() {
    const int count = MatrixGeometry::visibleCount(m_values.length, m_startingLabel, m_valueCount,
                                                   m_layout.columnCount, m_layout.maxRows);
    // Deleting a cell's container widget also deletes its label and field children, and with the
    // field goes its edit connection.
    while (visibleCount() > count) {
        delete m_cells.back().widget;
        m_cells.pop_back();
    }
    // Kept cells are re-bound before new ones are added, because addCell binds only its own new
    // cell.
    for (int cell = 0; cell < visibleCount(); ++cell) {
        bindCell(cell);
    }
    while (visibleCount() < count) {
        addCell();
    }
    measureCells();
}

void ValueMatrixView::addCell() {
    const int cell = visibleCount();
    auto* widget = new QWidget(m_grid);
    auto* label = new QLabel(widget);
    TextStyles::apply(label, TextStyle::caption2);
    TextStyles::makeSecondary(label);
    label->setAlignment(Qt::AlignHCenter);
    auto* field = new HexadecimalTextField(registerBits, 0, widget);
    field->setAlignment(Qt::AlignCenter);
    field->setMinimumWidth(m_layout.columnWidth);
    label->setBuddy(field);

    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(MatrixGeometry::labelSpacing);
    layout->addWidget(label);
    layout->addWidget(field);
    // Cells fill the grid row by row: with 4 columns, cell 5 lands in row 1, column 1.
    m_gridLayout->addWidget(widget, cell / m_layout.columnCount, cell % m_layout.columnCount);

    // The element is worked out at each write, so the cell follows the start
    // address without being rebuilt.
    connect(field, &HexadecimalTextField::valueEdited, this, [this, cell](std::uint32_t value) {
        // The value is cut to 16 bits by the cast; the captured cell index plus the current start
        // gives the element.
        m_values.setValue(m_startingLabel + cell, static_cast<std::uint16_t>(value));
    });
    m_cells.push_back({widget, label, field});
    // Bound before it is shown, so the cell never appears with an empty address or value.
    bindCell(cell);
    widget->show();
}

void ValueMatrixView::bindCell(int cell) {
    const Cell& c = m_cells[cell];
    const QString address = addressText(m_startingLabel + cell);
    c.label->setText(address);
    c.field->setAccessibleName(address);
    c.field->setValue(m_values.value(m_startingLabel + cell));
}

void ValueMatrixView::measureCells() {
    int height = 0;
    for (const Cell& cell : m_cells) {
        height = std::max(height, cell.widget->sizeHint().height());
    }
    // With no cells the last measured height is kept (0 if none was ever measured), so gridHeight
    // does not drop to nothing.
    if (height > 0) {
        m_gridCellHeight = height;
    }
    // Tells the parent layout to ask sizeHint again, now with the new count and height.
    updateGeometry();
}
