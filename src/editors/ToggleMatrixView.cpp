/*
 * Shows the coil toggles as a grid of cells, each a caption-sized address over a check box. The
 * model holds the cells. The view sets the model's start and count from its starting label and
 * toggle count, and sizes its rows and columns from the layout and the measured cell height. The
 * delegate paints each cell and turns a left click inside a cell, or Space or Select, into a flip
 * of its value through the model, followed by an accessibility notice.
 */
#include "editors/ToggleMatrixView.h"

#include "editors/ToggleMatrixModel.h"
#include "widgets/CellGridAccessible.h"
#include "widgets/CellGridTable.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace {

// The size the current style gives a check box indicator; it sets both the cell height and where
// the box is placed.
QSize indicatorSize(const QWidget* widget) {
    const QStyle* style = widget->style();
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

// Draws a cell as its address over a check box and toggles it on a click
// anywhere in the cell or on Space.
class ToggleCellDelegate final : public QStyledItemDelegate {
public:
    explicit ToggleCellDelegate(ToggleMatrixView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Empty cells past the count have no check state and are left blank.
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid()) {
            return;
        }
        // Drawing is limited to the cell area, which leaves out the column and row spacing
        // included in option.rect.
        const QRect cell = m_view->cellArea(option.rect);
        const QFont font = TextStyles::font(TextStyle::caption2);
        const int labelHeight = QFontMetrics(font).height();

        painter->save();
        painter->setFont(font);
        painter->setPen(NamedColours::secondaryText(option.palette));
        painter->drawText(QRect(cell.left(), cell.top(), cell.width(), labelHeight),
                          Qt::AlignHCenter | Qt::AlignTop,
                          index.data(ToggleMatrixModel::AddressRole).toString());

        QStyleOptionButton box;
        box.initFrom(m_view);
        const QSize size = indicatorSize(m_view);
        // The box is centred horizontally below the address line, separated from it by
        // labelSpacing.
        box.rect = QRect(cell.left() + (cell.width() - size.width()) / 2,
                         cell.top() + labelHeight + MatrixGeometry::labelSpacing, size.width(),
                         size.height());
        // Focus and hover are removed from the box, because focus is shown by the ring around the
        // whole cell instead.
        box.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        box.state |=
            state.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        m_view->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_view);

        // The ring is drawn only while the view itself has focus, so the current cell does not
        // look focused once the user moves elsewhere.
        if (option.state.testFlag(QStyle::State_HasFocus) && m_view->hasFocus()) {
            FocusRing::paint(*painter, cell, option.palette.color(QPalette::Highlight), 4);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {m_view->matrixLayout().columnWidth, cellHeight(m_view)};
    }

    // Address line height plus spacing plus indicator height. It is measured again on style and
    // font changes.
    static int cellHeight(const QWidget* view) {
        return QFontMetrics(TextStyles::font(TextStyle::caption2)).height() +
               MatrixGeometry::labelSpacing + indicatorSize(view).height();
    }

    // Handles only enabled, checkable cells, which excludes the empty ones. A press inside the
    // cell is consumed and the toggle happens on release, so a press that ends outside the cell
    // changes nothing.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!index.flags().testFlag(Qt::ItemIsUserCheckable) ||
            !index.flags().testFlag(Qt::ItemIsEnabled)) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Taken, so that the press neither selects nor starts editing.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::LeftButton &&
                   m_view->cellArea(option.rect).contains(mouse->position().toPoint());
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton ||
                !m_view->cellArea(option.rect).contains(mouse->position().toPoint())) {
                return false;
            }
            return toggle(model, index);
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Space and Select toggle the current cell. Other keys pass on to the table for
            // navigation.
            return (key == Qt::Key_Space || key == Qt::Key_Select) && toggle(model, index);
        }
        default:
            return false;
        }
    }

private:
    // Writes the opposite state through the model. Only after the model accepts it is the change
    // announced to assistive technology.
    bool toggle(QAbstractItemModel* model, const QModelIndex& index) const {
        const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        if (!model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole)) {
            return false;
        }
        CellGridAccessible::checkedChanged(m_view, index);
        return true;
    }

    ToggleMatrixView* m_view;
};

} // namespace

ToggleMatrixView::ToggleMatrixView(MatrixBinding<bool> values, const MatrixLayout& layout,
                                   QWidget* parent)
    : QTableView(parent)
    , m_layout(layout)
    , m_model(new ToggleMatrixModel(values, layout.columnCount, this)) {
    m_layout.columnCount = std::max(m_layout.columnCount, 1);
    CellGridTable::configure(this);
    // Each column is the cell width plus the spacing after it, so the columns sit at a steady
    // pitch.
    horizontalHeader()->setDefaultSectionSize(m_layout.columnWidth + m_layout.columnSpacing);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new ToggleCellDelegate(this));
    setModel(m_model);
    // A reset recreates the rows at the default height, so the last row has to be shortened again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ToggleMatrixView::updateRowHeights);
    // Measured last, once the model is set, so updateRowHeights sees the real row count.
    measureCells();
}

void ToggleMatrixView::setStartingLabel(std::uint16_t startingLabel) {
    m_startingLabel = startingLabel;
    updateCells();
}

void ToggleMatrixView::setToggleCount(int toggleCount) {
    m_toggleCount = toggleCount;
    updateCells();
}

void ToggleMatrixView::valuesChanged() {
    m_model->valuesChanged();
}

int ToggleMatrixView::visibleCount() const {
    return m_model->cellCount();
}

int ToggleMatrixView::gridHeight() const {
    return MatrixGeometry::gridHeight(visibleCount(), m_layout.columnCount, m_gridCellHeight,
                                      m_layout.maxHeight);
}

// The item rect at its top-left, reduced to the cell width and height. This is the area that
// paints and takes clicks.
QRect ToggleMatrixView::cellArea(const QRect& itemRect) const {
    return {itemRect.topLeft(), QSize(m_layout.columnWidth, m_gridCellHeight)};
}

QSize ToggleMatrixView::sizeHint() const {
    // Room for the scroll bar is kept also while it is hidden, so the grid
    // does not shift when the count grows past what fits.
    return {MatrixGeometry::gridWidth(m_layout) + verticalScrollBar()->sizeHint().width(),
            gridHeight()};
}

void ToggleMatrixView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new style or font changes the caption height and the indicator size, so the cell height
    // and row sizes are recomputed.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        measureCells();
    }
}

void ToggleMatrixView::measureCells() {
    m_gridCellHeight = ToggleCellDelegate::cellHeight(this);
    // One scroll step moves half a row pitch (cell height plus row spacing).
    verticalScrollBar()->setSingleStep((m_gridCellHeight + MatrixGeometry::rowSpacing) / 2);
    updateRowHeights();
}

// The cell count comes from MatrixGeometry, which takes the number of bound values, the starting
// label, the requested count, the columns and maxRows. The start and count are then passed to the
// model together.
void ToggleMatrixView::updateCells() {
    const int count =
        MatrixGeometry::visibleCount(m_model->valueLength(), m_startingLabel, m_toggleCount,
                                     m_layout.columnCount, m_layout.maxRows);
    m_model->setCells(m_startingLabel, count);
}

void ToggleMatrixView::updateRowHeights() {
    // Every row carries the spacing after it but the last, so the rows fill
    // exactly the grid height.
    verticalHeader()->setDefaultSectionSize(m_gridCellHeight + MatrixGeometry::rowSpacing);
    // Only the last row is shortened, and only when there is at least one row, since resizeSection
    // needs a valid section.
    const int rows = m_model->rowCount();
    if (rows > 0) {
        verticalHeader()->resizeSection(rows - 1, m_gridCellHeight);
    }
    updateGeometry();
}
