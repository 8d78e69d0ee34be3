/*
 * Builds a bit grid from a CoilStateGridModel, fixed cell metrics and a delegate that paints each
 * cell as a lamp over its address. setStates passes new states straight to the model.
 */
#include "windows/CoilStateGridView.h"

#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"
#include "windows/CoilStateGridModel.h"
#include "windows/LED.h"
#include "windows/ValueCellDelegate.h"

#include <QPainter>

namespace {

constexpr int labelGap = 4;

class CoilCellDelegate final : public ValueCellDelegate {
public:
    using ValueCellDelegate::ValueCellDelegate;

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QRect& cell) const override {
        const bool on = index.data(ValueGridModel::ValueRole).toBool();
        // The lamp fills the cell's top ledSize rows across its whole width.
        const QRect lamp(cell.left(), cell.top(), cell.width(), CoilStateGridView::ledSize);
        LED(on ? NamedColours::green() : NamedColours::gray(), CoilStateGridView::ledSize,
            CoilStateGridView::ledSize)
            .paint(painter, lamp);

        painter->setFont(TextStyles::font(TextStyle::caption2));
        painter->setPen(NamedColours::secondaryText(option.palette));
        // The label takes what is left below the lamp and the gap: with a cell from 0 and a
        // caption height h, the lamp ends at 15, the label starts at 20 and is h high, as the
        // cellHeight below allows.
        const QRect label(cell.left(), lamp.bottom() + 1 + labelGap, cell.width(),
                          cell.bottom() - lamp.bottom() - labelGap);
        painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
    }
};

} // namespace

CoilStateGridView::CoilStateGridView(QWidget* parent)
    : ValueGridView(parent)
    , m_model(new CoilStateGridModel(columnCount, this)) {
    const QFontMetrics caption(TextStyles::font(TextStyle::caption2));
    // A cell is just tall enough for the lamp, the gap and one caption-2 line.
    setMetrics({.columns = columnCount,
                .cellWidth = 44,
                .columnSpacing = 8,
                .cellHeight = ledSize + labelGap + caption.height(),
                .rowSpacing = 12,
                .padding = QMargins(16, 8, 16, 8),
                .minimumWidth = 440,
                .maximumHeight = 400});
    setModel(m_model);
    setAccessibleName(QStringLiteral("Bit values"));
    setItemDelegate(new CoilCellDelegate(this));
    watchModel();
}

void CoilStateGridView::setStates(std::uint16_t startAddress, std::vector<bool> states) {
    m_model->setStates(startAddress, std::move(states));
}
