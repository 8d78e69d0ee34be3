/*
 * Shows a block of register values as a grid of cells, each with its address on a short caption
 * line above a rounded, filled box holding the value text. The view gets its data from a
 * RegisterMatrixModel and draws each cell with RegisterCellDelegate, which reads AddressRole and
 * DisplayRole from the model. The constructor works out the cell size from the two fonts, hands it
 * to ValueGridView through setMetrics, and then installs the model and the delegate. setValues
 * only passes the new block on to the model.
 */
#include "windows/ReadRegisterMatrixView.h"

#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"
#include "windows/RegisterMatrixModel.h"
#include "windows/ValueCellDelegate.h"

#include <QPainter>

namespace {

constexpr int labelGap = 4;
constexpr int valuePadding = 5;
constexpr qreal cornerRadius = 5;

QFont addressFont() {
    return TextStyles::font(TextStyle::caption2);
}

class RegisterCellDelegate final : public ValueCellDelegate {
public:
    using ValueCellDelegate::ValueCellDelegate;

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QRect& cell) const override {
        // The address and value strips come from the same helpers as focusArea, so the focus frame
        // lines up with the painted box.
        const QRect address = addressArea(cell);
        painter->setFont(addressFont());
        painter->setPen(NamedColours::secondaryText(option.palette));
        painter->drawText(address, Qt::AlignCenter,
                          index.data(ValueGridModel::AddressRole).toString());

        const QRect value = valueArea(cell);
        // With no pen, the rounded box is a fill without an outline. The pen is then set again so
        // the value text is drawn.
        painter->setPen(Qt::NoPen);
        painter->setBrush(NamedColours::quaternaryFill(option.palette));
        painter->drawRoundedRect(value, cornerRadius, cornerRadius);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(value, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    }

    QRectF focusArea(const QRect& cell) const override { return valueArea(cell); }

private:
    static QRect addressArea(const QRect& cell) {
        return {cell.left(), cell.top(), cell.width(), QFontMetrics(addressFont()).height()};
    }
    static QRect valueArea(const QRect& cell) {
        const QRect address = addressArea(cell);
        return {cell.left(), address.bottom() + 1 + labelGap, cell.width(),
                cell.bottom() - address.bottom() - labelGap};
    }
};

} // namespace

ReadRegisterMatrixView::ReadRegisterMatrixView(int columnCount, int columnWidth, int columnSpacing,
                                               int rowSpacing, QWidget* parent)
    : ValueGridView(parent)
    , m_model(new RegisterMatrixModel(columnCount, this)) {
    const QFontMetrics addressMetrics(addressFont());
    const QFontMetrics valueMetrics(font());
    // A column is as wide as it must be for its widest possible value.
    const int widest = valueMetrics.horizontalAdvance(QStringLiteral("0xFFFF")) + 2 * valuePadding;
    // cellHeight is the address line, the gap, one value line and 5 points of padding above and
    // below it, so the value box is exactly one value line plus 10 points. For example, 12 + 4 +
    // 16 + 10 = 42, and valueArea then gives 42 - 12 - 4 = 26.
    setMetrics({.columns = columnCount,
                .cellWidth = std::max(columnWidth, widest),
                .columnSpacing = columnSpacing,
                .cellHeight =
                    addressMetrics.height() + labelGap + valueMetrics.height() + 2 * valuePadding,
                .rowSpacing = rowSpacing,
                .padding = QMargins(8, 8, 8, 8),
                .minimumWidth = 0,
                .maximumHeight = 400});
    setModel(m_model);
    setAccessibleName(QStringLiteral("Register values"));
    setItemDelegate(new RegisterCellDelegate(this));
    watchModel();
}

void ReadRegisterMatrixView::setValues(std::uint16_t startingAddress,
                                       std::vector<std::uint16_t> values) {
    m_model->setValues(startingAddress, std::move(values));
}
