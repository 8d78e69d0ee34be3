#include "windows/ReadRegisterMatrixView.h"

#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"
#include "windows/RegisterMatrixModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int labelGap = 4;
constexpr int valuePadding = 5;
constexpr qreal cornerRadius = 5;

QFont addressFont() {
    return TextStyles::font(TextStyle::caption2);
}

class RegisterCellDelegate final : public QStyledItemDelegate {
public:
    explicit RegisterCellDelegate(ValueGridView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!index.data(ValueGridModel::ValueRole).isValid()) {
            return;
        }
        const QRect cell = ValueGridView::cellArea(option.rect, m_view->metrics());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        const QFontMetrics addressMetrics(addressFont());
        const QRect address(cell.left(), cell.top(), cell.width(), addressMetrics.height());
        painter->setFont(addressFont());
        painter->setPen(NamedColours::secondaryText(option.palette));
        painter->drawText(address, Qt::AlignCenter,
                          index.data(ValueGridModel::AddressRole).toString());

        const QRect value(cell.left(), address.bottom() + 1 + labelGap, cell.width(),
                          cell.bottom() - address.bottom() - labelGap);
        painter->setPen(Qt::NoPen);
        painter->setBrush(NamedColours::quaternaryFill(option.palette));
        painter->drawRoundedRect(value, cornerRadius, cornerRadius);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(value, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(value).adjusted(-1.5, -1.5, 1.5, 1.5), cornerRadius,
                                     cornerRadius);
        }
        painter->restore();
    }

private:
    ValueGridView* m_view;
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
    setItemDelegate(new RegisterCellDelegate(this));
    watchModel();
}

void ReadRegisterMatrixView::setValues(std::uint16_t startingAddress,
                                       std::vector<std::uint16_t> values) {
    m_model->setValues(startingAddress, std::move(values));
}
